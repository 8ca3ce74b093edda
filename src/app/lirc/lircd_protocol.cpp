/*
 * Turns one command line from a client into an LircdCommand, and builds the framed answers.
 * interpret_lircd_line() splits the line into words and picks list(), send() or stop() by the
 * first one. Whatever the catalogue alone can settle, errors included, comes back as a finished
 * Reply; a send, a stop or a listing of learned keys comes back as an action for the caller to
 * carry out. For such a listing the caller fetches the keys and passes them with the command to
 * lircd_learned_list(). The only lasting state is LircdRemotes, filled in its constructor and only
 * read afterwards.
 */
#include "app/lirc/lircd_protocol.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <numeric>

namespace tvremote {
namespace {

// lircd answers VERSION with its own version; this one names the app that answers instead.
constexpr std::string_view kVersion = "tvremote 0.1.0";

// The sizes are compared first because std::equal takes no end for `b` and would read past a
// shorter one.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char above 127 can be,
           // hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The words of a line, split at blanks and tabs as lircd splits them.
std::vector<std::string_view> words_of(std::string_view line) {
  // The words are views into `line`, so they last only as long as its text; whatever a command
  // keeps is copied into a string.
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return words;
    // The last word has no blank after it: npos is cut to the line's size, and the next search
    // from there finds nothing and ends the loop.
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
}

std::string quoted(std::string_view what, std::string_view name) {
  return std::string(what) + ": \"" + std::string(name) + "\"";
}

// Null when the remote has no such key. Case is ignored, so callers take the spelling from the
// entry, not from the client.
const CatalogueEntry* entry_named(const LircdRemote& remote, std::string_view key) {
  for (const CatalogueEntry* entry : remote.entries)
    if (same_name(entry->key, key)) return entry;
  return nullptr;
}

// lircd numbers raw codes from 1 in the remote's order and lists each as that number in 16
// hexadecimal digits before the name.
std::string code_line(std::size_t index, std::string_view key) {
  // Sixteen digits and the terminating null. Index 9 is numbered 10 and printed as
  // 000000000000000a.
  char number[17];
  std::snprintf(number, sizeof number, "%016zx", index + 1);
  return std::string(number) + " " + std::string(key);
}

// How long a learned key's signal lasts only the app knows: held or repeated, it goes at a
// pace that leaves room for a common remote's signal and its pause.
constexpr unsigned kLearnedPaceUs = 110'000;

// The action stays at its default, Reply, which has the socket send `text` as it stands.
LircdCommand reply(std::string echo, std::string text) {
  LircdCommand command;
  command.echo = std::move(echo);
  command.reply = std::move(text);
  return command;
}

LircdCommand list(const std::string& echo, const std::vector<std::string_view>& words,
                  const LircdRemotes& remotes) {
  if (words.size() == 1) {
    std::vector<std::string> names;
    for (const LircdRemote& remote : remotes.all()) names.push_back(remote.name);
    names.emplace_back(kLearnedRemote);
    return reply(echo, lircd_success(echo, names));
  }
  // The learned remote is not among `remotes`, so it must be recognised before the lookup, which
  // would call it unknown.
  if (same_name(words[1], kLearnedRemote)) {
    if (words.size() > 3) return reply(echo, lircd_error(echo, "bad send packet (trailing ws)"));
    LircdCommand command;
    command.action = LircdAction::ListLearned;
    command.echo = echo;
    // Left empty, key.learned asks for all the learned keys.
    if (words.size() == 3) command.key.learned = std::string(words[2]);
    return command;
  }
  const LircdRemote* remote = remotes.find(words[1]);
  if (remote == nullptr) return reply(echo, lircd_error(echo, quoted("unknown remote", words[1])));
  if (words.size() > 3) return reply(echo, lircd_error(echo, "bad send packet (trailing ws)"));
  std::vector<std::string> lines;
  // `i` counts every key of the remote, also those skipped, so a key asked for alone keeps its
  // number: the third is still listed as 3.
  for (std::size_t i = 0; i < remote->entries.size(); ++i) {
    const std::string_view key = remote->entries[i]->key;
    if (words.size() == 3 && !same_name(key, words[2])) continue;
    lines.push_back(code_line(i, key));
  }
  if (lines.empty()) return reply(echo, lircd_error(echo, quoted("unknown command", words[2])));
  return reply(echo, lircd_success(echo, lines));
}

// The sum starts from the lead-out, so the pace includes the pause after the signal: parts of
// 9000, 4500 and 500 with a lead-out of 40000 give 54000.
unsigned signal_length_us(const CatalogueEntry& entry) {
  return std::accumulate(entry.sent.begin(), entry.sent.end(), entry.lead_out_us);
}

// The words are checked from left to right and the first fault is the one reported, so an unknown
// remote is named even when the key is missing too.
LircdCommand send(const std::string& echo, LircdAction action,
                  const std::vector<std::string_view>& words, const LircdRemotes& remotes) {
  if (words.size() < 2) return reply(echo, lircd_error(echo, "remote missing"));
  const bool learned = same_name(words[1], kLearnedRemote);
  // `remote` and `entry` stay null for a learned key; the code below may use them only when
  // `learned` is false.
  const LircdRemote* remote = learned ? nullptr : remotes.find(words[1]);
  if (remote == nullptr && !learned)
    return reply(echo, lircd_error(echo, quoted("unknown remote", words[1])));
  if (words.size() < 3) return reply(echo, lircd_error(echo, "code missing"));
  // Whether a learned key is known is the app's to say, when it is sent.
  const CatalogueEntry* entry = learned ? nullptr : entry_named(*remote, words[2]);
  if (entry == nullptr && !learned)
    return reply(echo, lircd_error(echo, quoted("unknown command", words[2])));
  // Only SEND_ONCE takes a fourth word, the repeat count.
  const std::size_t most_words = action == LircdAction::SendOnce ? 4 : 3;
  if (words.size() > most_words)
    return reply(echo, lircd_error(echo, "bad send packet (trailing ws)"));
  LircdCommand command;
  command.action = action;
  command.echo = echo;
  if (learned) {
    // Kept as the client spelled it, since there is no catalogue entry to take the spelling from.
    command.key.learned = std::string(words[2]);
    command.remote = kLearnedRemote;
    command.repeat_interval_us = kLearnedPaceUs;
  } else {
    command.key = SendRequest{std::string(entry->key), remote->model};
    command.remote = remote->name;
    command.repeat_interval_us = signal_length_us(*entry);
  }
  if (words.size() == 4) {
    std::string_view count = words[3];
    // std::from_chars accepts no leading plus. One is removed, so "+3" gives 3, while "++3" and a
    // lone "+" are errors.
    if (!count.empty() && count.front() == '+') count.remove_prefix(1);
    // Wider than the limit needs, so that a count such as 5000000000 still parses and is answered
    // as too many repeats.
    long long repeats = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), repeats);
    // The end must be reached as well, or "3x" would pass as 3.
    if (count.empty() || error != std::errc() || end != count.data() + count.size())
      return reply(echo, lircd_error(echo, "bad send packet (reps/eol)"));
    // A negative count gets this error too. What passes is 0 to kLircdMaxRepeats, so the narrowing
    // below loses nothing.
    if (repeats < 0 || repeats > kLircdMaxRepeats) {
      return reply(echo,
                   lircd_error(echo, "too many repeats: \"" + std::to_string(repeats) + "\" > \"" +
                                         std::to_string(kLircdMaxRepeats) + "\""));
    }
    command.repeats = static_cast<int>(repeats);
  }
  return command;
}

// Names that lircd knows are checked whether or not a key is held; the remote's own spelling
// is kept, so that the socket can match them to the held key's.
LircdCommand stop(const std::string& echo, const std::vector<std::string_view>& words,
                  const LircdRemotes& remotes) {
  // Remote and key are both optional here: a word that was not given leaves its field empty.
  LircdCommand command;
  command.action = LircdAction::SendStop;
  command.echo = echo;
  if (words.size() > 1 && same_name(words[1], kLearnedRemote)) {
    command.remote = kLearnedRemote;
    if (words.size() > 2) command.key.learned = std::string(words[2]);
  } else if (words.size() > 1) {
    const LircdRemote* remote = remotes.find(words[1]);
    if (remote == nullptr)
      return reply(echo, lircd_error(echo, quoted("unknown remote", words[1])));
    command.remote = remote->name;
    if (words.size() > 2) {
      const CatalogueEntry* entry = entry_named(*remote, words[2]);
      if (entry == nullptr)
        return reply(echo, lircd_error(echo, quoted("unknown command", words[2])));
      // Unlike in send(), the model is not filled in; `remote` has to tell which remote the key
      // belongs to.
      command.key.key = std::string(entry->key);
    }
  }
  if (words.size() > 3) return reply(echo, lircd_error(echo, "bad send packet (trailing ws)"));
  return command;
}

}  // namespace

LircdRemotes::LircdRemotes() {
  for (const int model : {1, 2}) {
    for (LircdRemote& remote : lircd_remotes(model)) remotes_.push_back(std::move(remote));
  }
  // lircd keeps the remotes of its files in this order, fewest codes first, and lists and
  // decodes them so (seen with both models' exports loaded).
  std::stable_sort(remotes_.begin(), remotes_.end(),
                   [](const LircdRemote& a, const LircdRemote& b) {
                     // Remotes with equally many keys count as equal, and the stable sort then
                     // leaves model 1's before model 2's.
                     return a.entries.size() < b.entries.size();
                   });
}

// The pointer leads into remotes_ and must not outlive this object. Null when no remote has the
// name.
const LircdRemote* LircdRemotes::find(std::string_view name) const {
  for (const LircdRemote& remote : remotes_)
    if (same_name(remote.name, name)) return &remote;
  return nullptr;
}

LircdCommand interpret_lircd_line(std::string_view line, const LircdRemotes& remotes) {
  // Taken before the carriage return is removed, so a client that ends its lines with CR LF gets
  // its line back exactly as sent.
  const std::string echo = std::string(line) + "\n";
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> words = words_of(line);
  // A blank line has no words, so this must come before words.front().
  if (words.empty()) return reply(echo, lircd_error(echo, "bad send packet"));
  const std::string_view directive = words.front();
  if (same_name(directive, "VERSION"))
    return reply(echo, lircd_success(echo, {std::string(kVersion)}));
  if (same_name(directive, "LIST")) return list(echo, words, remotes);
  if (same_name(directive, "SEND_ONCE")) return send(echo, LircdAction::SendOnce, words, remotes);
  if (same_name(directive, "SEND_START")) return send(echo, LircdAction::SendStart, words, remotes);
  if (same_name(directive, "SEND_STOP")) return stop(echo, words, remotes);
  return reply(echo, lircd_error(echo, quoted("unknown directive", directive)));
}

// Learned keys are matched exactly, case included, unlike the catalogue's. Each keeps its number
// in the whole of `keys`, and an empty list is a success unless one key was asked for.
std::string lircd_learned_list(const LircdCommand& command, const std::vector<std::string>& keys) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (command.key.learned.empty() || keys[i] == command.key.learned)
      lines.push_back(code_line(i, keys[i]));
  if (lines.empty() && !command.key.learned.empty())
    return lircd_error(command.echo, quoted("unknown command", command.key.learned));
  return lircd_success(command.echo, lines);
}

std::string lircd_success(std::string_view echo, const std::vector<std::string>& data) {
  std::string text = "BEGIN\n" + std::string(echo) + "SUCCESS\n";
  // Without data the whole DATA part is left out, rather than sent with a count of 0. The count is
  // of entries, so each must be a single line or the client would lose its place.
  if (!data.empty()) {
    text += "DATA\n" + std::to_string(data.size()) + "\n";
    for (const std::string& line : data) text += line + "\n";
  }
  return text + "END\n";
}

// The count is fixed at 1, so `message` must hold no line break; `echo` brings its own.
std::string lircd_error(std::string_view echo, std::string_view message) {
  return "BEGIN\n" + std::string(echo) + "ERROR\nDATA\n1\n" + std::string(message) + "\nEND\n";
}

}  // namespace tvremote
