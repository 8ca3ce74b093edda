/*
 * Looks up a key's code, sends it through the plugin and learns the result from the signal
 * monitor, as the send call itself gives none here.
 */
#include "app/key_sender.hpp"

#include <string>

#include "app/catalogue_lookup.hpp"
#include "ir/plugin_my_custom.hpp"
#include "platform/singleton.hpp"
#include "screens/stored_keys.hpp"

namespace tvremote {

SendReply send_catalogue_key(KeyValueStore& store, const SignalMonitor& monitor,
                             const SendRequest& request) {
  // Model 0 in a request means that none was named.
  const int model = request.model != 0 ? request.model : kModelSelectByUser.read(store);
  const Expected<std::string_view> code = catalogue_code(request.key, model);
  if (!code) return SendReply{SendOutcome::UnknownKey, false, code.error(), 0};
  // Read before the send, so that earlier signals are not taken for this one.
  const std::uint64_t before = monitor.last_seq();
  checked_instance<PluginMyCustom>().sendTheIrCode(std::string(*code), true);
  const std::vector<SignalRecord> sent = monitor.since(before);
  return SendReply{SendOutcome::Done, !sent.empty() && sent.back().sent, {}, 0};
}

}  // namespace tvremote
