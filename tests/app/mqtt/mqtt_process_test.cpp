// The real program on Debian's mosquitto broker, checked with the broker's own clients: what a
// home-automation host sees and what leaves the emitter.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/mqtt/mqtt_discovery.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/jittered_recording.hpp"
#include "support/mosquitto_broker.hpp"
#include "support/program_run.hpp"
#include "support/spawned_program.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;
using testing::TempDir;
using testing_support::MosquittoBroker;
using testing_support::Program;
using testing_support::Subscriber;
using namespace std::chrono_literals;

// The node id goes into the app's config, and the topics of the app's own messages hang under
// kRoot. The discovery test's topic pattern and the restart test's select topic spell test-node
// out, so a new name here has to be repeated there.
constexpr const char* kNode = "test-node";
const std::string kRoot = std::string("tvremote/") + kNode;

// Signals in the capture, over all its parts.
int captured_signals(const std::filesystem::path& capture) {
  // Reads the whole capture again on every call, so the count is right however far the app has
  // got. The directory must exist, which SetUp sees to, because the iterator throws on a missing
  // one.
  int count = 0;
  const std::filesystem::path dir = capture.parent_path();
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    // A part is known by its prefix: for ir.txt the stem is "ir", so a file in this directory
    // whose name starts with "ir" counts. Nothing else with such a name may be put there.
    if (!file.path().filename().string().starts_with(capture.stem().string())) continue;
    std::ifstream in(file.path());
    for (std::string line; std::getline(in, line);) count += line.starts_with("# sent") ? 1 : 0;
  }
  return count;
}

// Waits until the capture holds `count` signals, for at most 10 s.
int wait_for_signals(const std::filesystem::path& capture, int count) {
  // The deadline only bounds the wait. Reaching it is no error here, so the caller has to check
  // the returned number.
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (captured_signals(capture) < count && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(10ms);
  // Counted once more after the loop, so the result is what the capture holds now: fewer than
  // asked for after a timeout, more if further signals came in.
  return captured_signals(capture);
}

// Gives each test its own directory, broker and capture, so retained messages and signals of one
// test never reach another. The broker is declared after the directory and is therefore destroyed
// before it.
class MqttProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programs_ = testing_support::find_mosquitto();
    // GTEST_SKIP returns from this function and keeps the test body from running, so the
    // directories are not made and the bodies may rely on programs_ being set.
    if (!programs_) GTEST_SKIP() << testing_support::kNoMosquitto;
    std::filesystem::create_directories(dir_.path() / "broker");
    std::filesystem::create_directories(dir_.path() / "capture");
  }

  // Made on first use rather than in SetUp, so that the secure fixture can put a broker with TLS
  // and passwords into broker_ instead. Later calls return the same broker.
  MosquittoBroker& plain_broker() {
    if (!broker_) broker_ = std::make_unique<MosquittoBroker>(*programs_, dir_.path() / "broker");
    return *broker_;
  }

  // The app on the broker, with `mqtt` as the rest of its [mqtt] table.
  std::unique_ptr<Program> start_app(const std::string& url, const std::string& mqtt = "",
                                     std::vector<std::string> args = {}) {
    const std::filesystem::path config = dir_.path() / "app.toml";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the program starts. The caller's text follows inside the same table and must not open
    // another table before its own settings.
    std::ofstream(config) << "[mqtt]\nurl = \"" << url << "\"\nnode_id = \"" << kNode << "\"\n"
                          << mqtt;
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The port
    // really taken is learned from the start line.
    args.insert(args.end(),
                {"--config", config.string(), "--listen", "127.0.0.1:0", "--data-dir",
                 (dir_.path() / "data").string(), "--ir", "capture:" + capture_.string()});
    auto app = std::make_unique<Program>(args);
    // Waits for the start line and keeps it in start_, which the page requests need. It is no sign
    // that the broker has been reached; tests wait for the availability message or an outcome for
    // that.
    start_ = testing_support::start_line_of(app->read_until(testing_support::kStartLine));
    return app;
  }

  // The retained message of `topic` once it is `payload`.
  std::string wait_retained(const std::string& topic, const std::string& payload,
                            std::vector<std::string> args = {}) {
    // Each round subscribes anew and so gets what the broker retains at that moment. One
    // subscription would not do, as the old value may still stand when the test asks, such as
    // "online" just after the app was killed. Needs broker_ to be set.
    std::string last;
    const auto give_up = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < give_up) {
      const testing_support::ProgramRun run = broker_->sub({topic}, 1, 1, args);
      last = run.output;
      // The client prints topic, space, payload and newline, and the whole line is compared. After
      // 15 s without a match the last output is returned, so the caller's failed comparison shows
      // what was there instead.
      if (last == topic + " " + payload + "\n") return last;
    }
    return last;
  }

  TempDir dir_;
  // Initialised from dir_, so it has to stay declared after it.
  std::filesystem::path capture_ = dir_.path() / "capture" / "ir.txt";
  std::optional<testing_support::MosquittoPrograms> programs_;
  std::unique_ptr<MosquittoBroker> broker_;
  testing_support::StartLine start_;
};

// Home Assistant's MQTT discovery schema for the kinds of entity the app announces: the keys
// each may carry and those it must.
struct EntitySchema {
  std::set<std::string> keys;
  // A required key has to be listed in keys as well, as the two sets are checked separately and
  // nothing merges them.
  std::set<std::string> required;
};

// Merged into the keys of every kind by discovery_schema. A key the app announces that is neither
// here nor in its kind's own list fails the discovery test.
const std::set<std::string> kEveryEntity = {"availability",
                                            "availability_mode",
                                            "availability_template",
                                            "availability_topic",
                                            "device",
                                            "enabled_by_default",
                                            "encoding",
                                            "entity_category",
                                            "entity_picture",
                                            "icon",
                                            "json_attributes_template",
                                            "json_attributes_topic",
                                            "name",
                                            "object_id",
                                            "default_entity_id",
                                            "payload_available",
                                            "payload_not_available",
                                            "platform",
                                            "qos",
                                            "unique_id"};

std::map<std::string, EntitySchema> discovery_schema() {
  // Adds the common keys to the kind's own. The required set is taken as given, so it names only
  // what the kind itself demands.
  const auto with = [](std::set<std::string> own, std::set<std::string> required) {
    own.insert(kEveryEntity.begin(), kEveryEntity.end());
    return EntitySchema{own, required};
  };
  return {
      {"button",
       with({"command_topic", "command_template", "device_class", "payload_press", "retain"},
            {"command_topic"})},
      {"select", with({"command_topic", "command_template", "optimistic", "options", "retain",
                       "state_topic", "value_template"},
                      {"command_topic", "options"})},
      {"event", with({"state_topic", "event_types", "device_class", "value_template"},
                     {"state_topic", "event_types"})},
      {"binary_sensor", with({"state_topic", "device_class", "expire_after", "force_update",
                              "off_delay", "payload_off", "payload_on", "value_template"},
                             {"state_topic"})},
  };
}

// Keys allowed in the nested device object, which is checked apart from the entity's own keys.
const std::set<std::string> kDeviceKeys = {
    "configuration_url", "connections",   "hw_version",     "identifiers", "manufacturer", "model",
    "model_id",          "serial_number", "suggested_area", "sw_version",  "via_device",   "name"};

TEST_F(MqttProcessTest, DiscoveryAvailabilityAndStateAreRetainedAndAKilledAppGoesOffline) {
  MosquittoBroker& broker = plain_broker();
  auto app = start_app(broker.url());
  EXPECT_EQ(wait_retained(kRoot + "/availability", "online"), kRoot + "/availability online\n");

  // One config for each button, and three more for the select, the event and the binary sensor.
  const std::size_t expected = remote_buttons().size() + 3;
  // With --retained-only the client passes over messages that are not retained, so what arrives
  // here is what a host subscribing later would also be given.
  const testing_support::ProgramRun configs =
      broker.sub({"homeassistant/#"}, static_cast<int>(expected), 5, {"--retained-only"});
  const std::map<std::string, EntitySchema> schema = discovery_schema();
  // The first group is the kind of entity, which picks the schema; the node id between the groups
  // must be the one from the config.
  const std::regex config_topic("homeassistant/([a-z_]+)/test-node/([A-Za-z0-9_-]+)/config");
  std::set<std::string> unique_ids;
  std::map<std::string, int> kinds;
  std::set<std::string> pressed;
  std::set<std::string> event_types;
  std::istringstream lines(configs.output);
  for (std::string line; std::getline(lines, line);) {
    // Topics here hold no space, so the first one ends the topic and the rest of the line is the
    // JSON payload.
    const std::string topic = line.substr(0, line.find(' '));
    std::smatch match;
    // These two are ASSERTs because the lines after them use the matched group and look the kind
    // up with at().
    ASSERT_TRUE(std::regex_match(topic, match, config_topic)) << topic;
    const std::string kind = match[1].str();
    ASSERT_TRUE(schema.contains(kind)) << kind;
    const Json config = Json::parse(line.substr(topic.size() + 1));
    ++kinds[kind];
    for (const auto& [key, value] : config.items())
      EXPECT_TRUE(schema.at(kind).keys.contains(key)) << kind << " has no key " << key;
    for (const std::string& key : schema.at(kind).required)
      EXPECT_TRUE(config.contains(key)) << kind << " lacks " << key;
    // insert reports false in second when the id is already in the set, so two entities with the
    // same id fail here.
    EXPECT_TRUE(unique_ids.insert(config.value("unique_id", "")).second) << line;
    EXPECT_EQ(config.value("availability_topic", ""), kRoot + "/availability");
    for (const auto& [key, value] : config.at("device").items())
      EXPECT_TRUE(kDeviceKeys.contains(key)) << "the device has no key " << key;
    EXPECT_FALSE(config.at("device").at("identifiers").empty());
    if (kind == "button") pressed.insert(config.at("payload_press").get<std::string>());
    if (kind == "event") event_types = config.at("event_types").get<std::set<std::string>>();
  }
  // Comparing the whole map catches a missing kind, an extra kind and a wrong number alike.
  EXPECT_EQ(kinds,
            (std::map<std::string, int>{{"binary_sensor", 1},
                                        {"button", static_cast<int>(remote_buttons().size())},
                                        {"event", 1},
                                        {"select", 1}}));
  // Each key a button can press must also be an event type the event entity declares.
  // std::includes needs sorted ranges, which std::set provides.
  EXPECT_TRUE(
      std::includes(event_types.begin(), event_types.end(), pressed.begin(), pressed.end()));

  const testing_support::ProgramRun state = broker.sub({kRoot + "/state"}, 1, 5);
  // The client's output has the topic in front, so the JSON starts after the first space. The data
  // directory is new and no model was set, hence model 1.
  const Json facts = Json::parse(state.output.substr(state.output.find(' ') + 1));
  EXPECT_EQ(facts.at("model"), 1);
  EXPECT_EQ(facts.at("can_send"), true);
  EXPECT_THAT(facts.at("emitter").get<std::string>(), HasSubstr(capture_.string()));

  // SIGKILL leaves the app no chance to publish a farewell, so the retained "offline" has to come
  // from the broker, as an MQTT last will does.
  app->signal(SIGKILL);
  app->wait_exit();
  EXPECT_EQ(wait_retained(kRoot + "/availability", "offline"), kRoot + "/availability offline\n");
}

TEST_F(MqttProcessTest, CommandsGoOutAsThePagesSendsAndBadOnesOnlyGetAnError) {
  MosquittoBroker& broker = plain_broker();
  // Kept by the broker from before the app came: never sent.
  broker.pub(kRoot + "/send", "CMD_TV_POWER_TOGGLE", {"-r"});
  // Subscribed before the app starts, so that the refusal of the retained command, the first
  // outcome, is not missed.
  Subscriber outcomes(broker, dir_.path() / "outcomes.txt", {kRoot + "/outcome"});
  auto app = start_app(broker.url());
  // Besides checking the refusal, this shows that the app is connected and takes commands. The
  // cases below are then published to a listening app.
  ASSERT_EQ(outcomes.wait_for(kRoot + "/outcome", 1).size(), 1u);

  struct Case {
    // The part of the topic after kRoot.
    std::string topic;
    std::string payload;
    std::string error;  // empty: done
  };
  // 1 << 20 is 1,048,576 bytes, far over the limit of 8192 that the expected error names.
  const std::string big(1 << 20, 'x');
  // The order matters: outcomes are matched to cases by position, and the model set near the end
  // is the one the state must show afterwards. The bytes of the binary case are given with their
  // length, 3.
  const std::vector<Case> cases = {
      {"send", "CMD_TV_POWER_TOGGLE\n", ""},
      {"send", R"({"key":"CMD_TV_VOLUME_UP","model":2,"count":3})", ""},
      {"send", "CMD_NOPE", "no key \"CMD_NOPE\" in the catalogue"},
      {"send", R"({"key":"CMD_TV_MUTE","model":3})", "\"model\" must be 1 or 2"},
      {"send", R"({"key":"CMD_TV_MUTE","count":51})", "\"count\" must be a whole number"},
      {"send", R"({"key":"CMD_TV_MUTE","colour":1})", "unknown member \"colour\""},
      {"send", "{not json", "no JSON object"},
      {"send", std::string("\x01\xff\xfe", 3), "must be a catalogue key"},
      {"send", big, "more than 8192 bytes"},
      {"send", R"({"pulses":"+9000 -4500 +560 -40000"})", ""},
      {"send", R"({"pronto":"0000 006D 0001"})", "the Pronto code: only 3 words"},
      {"send", R"({"learned":"Nothing"})", "no learned key named \"Nothing\""},
      {"model/set", "3", "must be the model, 1 or 2"},
      {"model/set", "2", ""},
      {"hold/stop", "", "no key is held"},
  };
  for (const Case& one : cases) {
    // Sent from a file because the payloads include raw bytes, a trailing newline and one of 1
    // MiB, too long for a single command-line argument on Linux. The same file is rewritten for
    // each case, so pub_file has to be finished with it when it returns.
    const std::filesystem::path payload = dir_.path() / "payload";
    std::ofstream(payload, std::ios::binary) << one.payload;
    broker.pub_file(kRoot + "/" + one.topic, payload);
  }
  // One outcome more than there are cases, for the retained command: case i is answered by got[i +
  // 1].
  const std::vector<std::string> got = outcomes.wait_for(kRoot + "/outcome", cases.size() + 1);
  ASSERT_EQ(got.size(), cases.size() + 1);
  EXPECT_THAT(got[0], HasSubstr("a retained command is never sent"));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Json outcome = Json::parse(got[i + 1]);
    SCOPED_TRACE(got[i + 1]);
    // An empty error means the command must succeed, so ok has to be true exactly then.
    EXPECT_EQ(outcome.at("ok"), cases[i].error.empty());
    if (!cases[i].error.empty()) {
      EXPECT_THAT(outcome.at("error").get<std::string>(), HasSubstr(cases[i].error));
    }
  }
  // One power toggle, three volume steps and one raw pulse signal make 5. Neither the refused
  // commands nor the model change may add to that.
  EXPECT_EQ(wait_for_signals(capture_, 5), 5);
  EXPECT_THAT(broker.sub({kRoot + "/state"}, 1, 5).output, HasSubstr("\"model\":2"));
  app->signal(SIGTERM);
  EXPECT_EQ(app->wait_exit(), 0);
  // Counted again once the app has ended, when no late signal can follow. The availability below
  // must read "offline" after an orderly exit just as after a kill.
  EXPECT_EQ(captured_signals(capture_), 5);
  EXPECT_EQ(wait_retained(kRoot + "/availability", "offline"), kRoot + "/availability offline\n");
}

TEST_F(MqttProcessTest, ABrokerRestartLosesNoOutcomeAndTheRemoteKeepsWorking) {
  MosquittoBroker& broker = plain_broker();
  auto app = start_app(broker.url());
  ASSERT_EQ(wait_retained(kRoot + "/availability", "online"), kRoot + "/availability online\n");
  // Twelve repeats make the command long enough for the broker to be killed in the middle of it;
  // the wait for two signals shows that it is under way.
  broker.pub(kRoot + "/send", R"({"key":"CMD_TV_VOLUME_UP","count":12})");
  ASSERT_GE(wait_for_signals(capture_, 2), 2);
  broker.stop(SIGKILL);
  const auto killed = std::chrono::steady_clock::now();
  // The command goes on without the broker, and so does the page.
  const std::string sent =
      testing_support::request(start_, "POST", "/api/send", R"({"key":"CMD_TV_MUTE"})");
  EXPECT_EQ(testing_support::status_of(sent), 200) << sent;
  // 12 signals of the interrupted command and 1 for the mute from the page.
  EXPECT_EQ(wait_for_signals(capture_, 13), 13);

  // The app tries again 0.5, 1.5, 3.5 s after the broker went: back at 2 s, the broker has a
  // second and more to take the subscriber before the app comes.
  std::this_thread::sleep_until(killed + 2s);
  broker.start();
  Subscriber outcomes(broker, dir_.path() / "outcomes.txt", {kRoot + "/outcome"});
  EXPECT_EQ(wait_retained(kRoot + "/availability", "online"), kRoot + "/availability online\n");
  EXPECT_THAT(broker.sub({kRoot + "/state"}, 1, 5).output, HasSubstr("\"can_send\":true"));
  EXPECT_THAT(broker.sub({"homeassistant/select/test-node/model/config"}, 1, 5).output,
              HasSubstr("\"options\""));
  // The outcome of the command that ended while the broker was away.
  EXPECT_THAT(outcomes.wait_for(kRoot + "/outcome", 1),
              ::testing::ElementsAre(HasSubstr("\"count\":12,\"ok\":true")));
  broker.pub(kRoot + "/send", "CMD_TV_CHANNEL_DOWN");
  EXPECT_THAT(outcomes.wait_for(kRoot + "/outcome", 2),
              ::testing::Contains(HasSubstr("CMD_TV_CHANNEL_DOWN")));
  app->signal(SIGTERM);
  EXPECT_EQ(app->wait_exit(), 0);
  // The 13 from before and the channel key sent after the reconnect: nothing was sent twice
  // because of the restart.
  EXPECT_EQ(captured_signals(capture_), 14);
}

TEST_F(MqttProcessTest, AHeldKeyRepeatsUntilItsStop) {
  MosquittoBroker& broker = plain_broker();
  auto app = start_app(broker.url());
  Subscriber outcomes(broker, dir_.path() / "outcomes.txt", {kRoot + "/outcome"});
  broker.pub(kRoot + "/hold/start", R"({"key":"CMD_TV_VOLUME_UP"})");
  // The start has an outcome of its own, so the refusal and the stop come second and third below.
  ASSERT_EQ(outcomes.wait_for(kRoot + "/outcome", 1).size(), 1u);
  std::this_thread::sleep_for(500ms);
  broker.pub(kRoot + "/send", "CMD_TV_MUTE");  // refused while a key is held
  broker.pub(kRoot + "/hold/stop", "");
  const std::vector<std::string> got = outcomes.wait_for(kRoot + "/outcome", 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_THAT(got[1], HasSubstr("busy: a key is held"));
  EXPECT_THAT(got[2], HasSubstr("\"ok\":true"));
  // Taken after the stop was reported. If the key still repeated, the count would have grown by
  // the second look 300 ms later.
  const int held = captured_signals(capture_);
  EXPECT_GE(held, 3);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(captured_signals(capture_), held);
}

TEST_F(MqttProcessTest, EachSignalTheReceiverHearsIsPublishedWithItsKeys) {
  MosquittoBroker& broker = plain_broker();
  const std::filesystem::path heard = dir_.path() / "heard.txt";
  // Creates the file empty, so it is there when the app starts to read from it; the recording is
  // appended later.
  std::ofstream(heard).flush();
  auto app = start_app(broker.url(), "", {"--ir-receive", "file:" + heard.string()});
  Subscriber received(broker, dir_.path() / "received.txt", {kRoot + "/received"});
  const CatalogueEntry* entry = testing_support::entry_carried_by({2});
  ASSERT_NE(entry, nullptr);
  // A fixed seed makes the jitter the same on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // Appended only once the subscriber exists, so that the message is not published before there is
  // anyone to receive it.
  std::ofstream(heard, std::ios::app)
      << testing_support::jittered_recording(*entry, testing_support::RecordingForm::IrCtl, random);
  const std::vector<std::string> got = received.wait_for(kRoot + "/received", 1);
  ASSERT_EQ(got.size(), 1u);
  const Json signal = Json::parse(got[0]);
  EXPECT_EQ(signal.at("model"), 2);
  // The keys are searched as text, so it does not matter where in the list the entry's key stands
  // or what else is there.
  EXPECT_THAT(signal.at("keys").dump(), HasSubstr(std::string(entry->key)));
  EXPECT_FALSE(signal.at("event_type").get<std::string>().empty());
}

TEST_F(MqttProcessTest, AFloodIsDroppedAndLoggedWhileThePageAndLaterCommandsGoOn) {
  MosquittoBroker& broker = plain_broker();
  auto app = start_app(broker.url());
  ASSERT_EQ(wait_retained(kRoot + "/availability", "online"), kRoot + "/availability online\n");
  const std::filesystem::path flood = dir_.path() / "flood.txt";
  {
    // The block ends the stream's life, so all 5000 lines are on disk before the client reads
    // them.
    std::ofstream out(flood);
    for (int i = 0; i < 5000; ++i) out << "CMD_TV_VOLUME_UP\n";
  }
  // The -l option sends each input line as a message of its own over one connection, and -q 0
  // waits for no acknowledgement, so they arrive about as fast as they can be sent. The shell is
  // needed for the redirection, hence the quoting.
  const testing_support::ProgramRun flooded = testing_support::run_command(
      "mosquitto_pub -p " + std::to_string(broker.port()) + " -q 0 -t " + kRoot + "/send -l < " +
      testing_support::shell_quoted(flood.string()));
  ASSERT_EQ(flooded.status, 0) << flooded.output;
  // The page is answered while the flood is taken in.
  const std::string state = testing_support::request(start_, "GET", "/api/state");
  EXPECT_EQ(testing_support::status_of(state), 200);
  EXPECT_THAT(app->read_until(std::regex("commands dropped")), HasSubstr("commands dropped"));
  // What was kept is sent or refused as stale; once the flood is over, a command goes out as
  // ever.
  Subscriber outcomes(broker, dir_.path() / "outcomes.txt", {kRoot + "/outcome"});
  // Ends when half a second brings no new outcome. Starting at 1 makes an empty list wait too: 1
  // differs from 0, seen becomes 0, and after the pause the sizes are compared again.
  for (std::size_t seen = 1; seen != outcomes.payloads(kRoot + "/outcome").size();) {
    seen = outcomes.payloads(kRoot + "/outcome").size();
    std::this_thread::sleep_for(500ms);
  }
  // Fewer signals than commands, so part of the flood really was left unsent.
  EXPECT_LT(captured_signals(capture_), 5000);
  broker.pub(kRoot + "/send", R"({"key":"CMD_TV_MUTE"})");
  // How many outcomes the flood left is not known, so wait_for with a number is no use; the newest
  // outcome is watched instead.
  const auto give_up = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < give_up) {
    const auto got = outcomes.payloads(kRoot + "/outcome");
    if (!got.empty() && got.back().find("CMD_TV_MUTE") != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_THAT(outcomes.payloads(kRoot + "/outcome"),
              ::testing::Contains(HasSubstr("\"key\":\"CMD_TV_MUTE\"")));
  app->signal(SIGTERM);
  EXPECT_EQ(app->wait_exit(), 0);
}

// A CA of the test's own, a certificate for localhost, and a password file of the broker's.
class MqttSecureProcessTest : public MqttProcessTest {
 protected:
  void SetUp() override {
    MqttProcessTest::SetUp();
    // The skip in the base SetUp returns only from that function. Without this check programs_
    // would be dereferenced while empty.
    if (IsSkipped()) return;
    const std::filesystem::path dir = dir_.path() / "broker";
    tls_ = testing_support::make_test_certificates(dir);
    testing_support::make_broker_passwords(*programs_, dir / "passwd", "tv", "secret");
    // Fills broker_ itself, after the certificates and the password file it is given have been
    // made.
    broker_ = std::make_unique<MosquittoBroker>(*programs_, dir, tls_, dir / "passwd");
    password_file_ = dir_.path() / "mqtt-password";
    std::ofstream(password_file_) << "secret\n";
    // Owner only, because the app refuses a password file that others may read, as the last test
    // shows.
    std::filesystem::permissions(
        password_file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }

  // Settings for start_app to append to its [mqtt] table, so there is no table header here.
  std::string secure_table() const {
    return "ca_file = \"" + tls_->ca_file.string() + "\"\nusername = \"tv\"\npassword_file = \"" +
           password_file_.string() + "\"\n";
  }
  // What the broker's clients need to get in. The host is localhost by name, as the certificate is
  // issued for that.
  std::vector<std::string> client_args() const {
    return {"-h", "localhost", "--cafile", tls_->ca_file.string(), "-u", "tv", "-P", "secret"};
  }

  std::optional<testing_support::BrokerTls> tls_;
  std::filesystem::path password_file_;
};

TEST_F(MqttSecureProcessTest, TheAppLogsInOverTlsAndTakesCommands) {
  auto app = start_app(broker_->url("mqtts", "localhost"), secure_table());
  EXPECT_EQ(wait_retained(kRoot + "/availability", "online", client_args()),
            kRoot + "/availability online\n");
  std::vector<std::string> args = client_args();
  broker_->pub(kRoot + "/send", "CMD_TV_POWER_TOGGLE", args);
  EXPECT_EQ(wait_for_signals(capture_, 1), 1);
}

TEST_F(MqttSecureProcessTest, AWrongPasswordIsLoggedAndTheAppGoesOn) {
  // Rewriting a file keeps its permissions, so the app still accepts it and the refusal comes from
  // the broker.
  std::ofstream(password_file_) << "wrong\n";
  auto app = start_app(broker_->url("mqtts", "localhost"), secure_table());
  EXPECT_THAT(app->read_until(std::regex("MQTT: .* unreachable: refused")), HasSubstr("refused"));
  // A failed login costs only the broker connection; the page must still answer.
  EXPECT_EQ(testing_support::status_of(testing_support::request(start_, "GET", "/api/state")), 200);
}

TEST_F(MqttSecureProcessTest, APasswordFileOthersMayReadIsRefusedAtStart) {
  // Adds to the permissions already set; without the option the owner's would be replaced.
  std::filesystem::permissions(password_file_, std::filesystem::perms::group_read,
                               std::filesystem::perm_options::add);
  // Written here instead of through start_app, which would wait for a start line that this run
  // must not reach.
  const std::filesystem::path config = dir_.path() / "app.toml";
  std::ofstream(config) << "[mqtt]\nurl = \"" << broker_->url("mqtts", "localhost") << "\"\n"
                        << secure_table();
  const testing_support::ProgramRun run =
      testing_support::run_tvremote({"--config", config.string(), "--listen", "127.0.0.1:0",
                                     "--data-dir", (dir_.path() / "data").string()},
                                    testing_support::Stderr::Kept);
  // The program has to end by itself with status 1, and its message has to name both the setting
  // and the reason.
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.output, HasSubstr("mqtt.password_file"));
  EXPECT_THAT(run.output, HasSubstr("others may read"));
}

}  // namespace
}  // namespace tvremote
