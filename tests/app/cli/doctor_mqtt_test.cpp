/*
 * Holds the doctor's broker check against mosquitto brokers that the tests start for themselves. A
 * test starts a broker, writes its address and login into config_, and checked() runs
 * check_broker() on that configuration and hands back its one finding. Broker and settings live in
 * the fixture, so a test can change one setting and check again against the same running broker.
 * The last test starts no broker: it runs the whole program on a port nobody listens on and reads
 * the printed report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "app/cli/doctor.hpp"
#include "runtime/os/os_test_support.hpp"
#include "support/mosquitto_broker.hpp"
#include "support/program_run.hpp"

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using testing_support::MosquittoBroker;
using tvremote::testing::TempDir;

constexpr const char* kTopic = "tvremote/living/doctor";

// The app's settings for a broker on this machine's loopback, as the [mqtt] table gives them.
class DoctorBroker : public ::testing::Test {
 protected:
  void SetUp() override {
    programs_ = testing_support::find_mosquitto();
    // A skip in SetUp also keeps the test body from running, so the tests may dereference
    // programs_ without asking.
    if (!programs_) GTEST_SKIP() << testing_support::kNoMosquitto;
    // Password files and certificates are written in here before a broker starts, so the directory
    // has to exist first.
    std::filesystem::create_directory(dir_.path() / "broker");
    config_.data_dir = dir_.path() / "data";
    config_.mqtt.node_id = "living";
  }

  void point_at(std::uint16_t port, bool tls = false, const std::string& host = "127.0.0.1") {
    config_.mqtt.broker = MqttBroker{host, port, tls};
  }

  // A broker that lets in user "tv" with password "secret" alone, over TLS when `tls` is set;
  // the app's password file holds `password`.
  void start_with_login(const std::string& password,
                        std::optional<testing_support::BrokerTls> tls = std::nullopt) {
    const std::filesystem::path passwd = dir_.path() / "broker" / "passwd";
    testing_support::make_broker_passwords(*programs_, passwd, "tv", "secret");
    broker_ = std::make_unique<MosquittoBroker>(*programs_, dir_.path() / "broker", tls, passwd);
    const std::filesystem::path password_file = dir_.path() / "mqtt-password";
    // The stream is a temporary that closes at the end of the statement, so the password is on
    // disk before anything reads the file.
    std::ofstream(password_file) << password << "\n";
    // Mode 0600, whatever the umask left: a group-readable password file is a blocking finding of
    // its own and would hide the login result.
    std::filesystem::permissions(
        password_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    config_.mqtt.username = "tv";
    config_.mqtt.password_file = password_file;
    point_at(broker_->port(), tls.has_value(), "localhost");
  }

  Finding checked() const {
    const Findings found = check_broker(config_);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value; an empty result
    // therefore falls back to a blank Finding instead of reading found[0].
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? Finding{} : found[0];
  }

  // Declared first and so destroyed last: the broker is gone before the directory it works in is.
  TempDir dir_;
  std::optional<testing_support::MosquittoPrograms> programs_;
  std::unique_ptr<MosquittoBroker> broker_;
  AppConfig config_;
};

TEST_F(DoctorBroker, AReachableBrokerTakesOneMessageThatItDoesNotKeep) {
  broker_ = std::make_unique<MosquittoBroker>(*programs_, dir_.path() / "broker");
  // Has to subscribe before the check runs, because a message that is not retained reaches only
  // the clients subscribed at that moment.
  const testing_support::Subscriber seen(*broker_, dir_.path() / "seen.txt", {kTopic});
  point_at(broker_->port());
  const Finding broker = checked();
  EXPECT_EQ(broker.kind, Finding::Kind::Ok) << broker.what << "\n" << broker.fix;
  EXPECT_THAT(broker.what, HasSubstr("takes its message on tvremote/living/doctor"));
  EXPECT_EQ(seen.wait_for(kTopic, 1).size(), 1u);
  // This client subscribes after the message went out, so the broker could give it that message
  // only if it had been retained.
  EXPECT_THAT(broker_->sub({kTopic}, 1, 1).output, ::testing::Not(HasSubstr(kTopic)))
      << "the message is not retained";
}

TEST_F(DoctorBroker, ABrokerThatCannotBeReachedOrSpeaksNoTlsStopsMqttAlone) {
  broker_ = std::make_unique<MosquittoBroker>(*programs_, dir_.path() / "broker");
  struct Case {
    std::uint16_t port;
    bool tls;
    const char* what;
  };
  // Nothing listens on the first port; on the second a broker that speaks plain MQTT is asked for
  // TLS.
  const Case cases[] = {
      {testing_support::free_loopback_port(), false, "cannot be reached: Connection refused"},
      {broker_->port(), true, "TLS verification failed"},
  };
  for (const Case& c : cases) {
    point_at(c.port, c.tls);
    const Finding broker = checked();
    EXPECT_EQ(broker.kind, Finding::Kind::Problem) << broker.what;
    EXPECT_THAT(broker.what, HasSubstr(c.what));
    EXPECT_FALSE(broker.fix.empty());
  }
}

TEST_F(DoctorBroker, AWrongPasswordIsNotAuthorisedAndTheRightOneIsLetIn) {
  start_with_login("wrong");
  Finding broker = checked();
  EXPECT_EQ(broker.kind, Finding::Kind::Problem) << broker.what;
  EXPECT_THAT(broker.what, HasSubstr("does not let tvremote in as tv: Not authorized"));
  EXPECT_THAT(broker.fix, HasSubstr("mqtt.password_file"));

  // Opening the file again empties it but keeps its 0600 mode, so only the password differs
  // between the two checks.
  std::ofstream(*config_.mqtt.password_file) << "secret\n";
  broker = checked();
  EXPECT_EQ(broker.kind, Finding::Kind::Ok) << broker.what;
  EXPECT_THAT(broker.what, HasSubstr("lets tvremote in as tv"));
}

TEST_F(DoctorBroker, TlsIsVerifiedAgainstTheCaFileAndFailsWithoutIt) {
  const testing_support::BrokerTls tls =
      testing_support::make_test_certificates(dir_.path() / "broker");
  // The login is right from the start, which leaves the missing CA file as the only reason for the
  // first check to fail.
  start_with_login("secret", tls);
  Finding broker = checked();
  EXPECT_EQ(broker.kind, Finding::Kind::Problem) << broker.what;
  EXPECT_THAT(broker.what, HasSubstr("TLS verification failed"));
  EXPECT_THAT(broker.fix, HasSubstr("mqtt.ca_file"));

  config_.mqtt.ca_file = tls.ca_file;
  broker = checked();
  EXPECT_EQ(broker.kind, Finding::Kind::Ok) << broker.what;
}

TEST_F(DoctorBroker, APasswordFileOthersMayReadStopsTheAppFromStarting) {
  start_with_login("secret");
  // Adds one bit to what start_with_login() set, 0600 becoming 0640; the password itself is still
  // right.
  std::filesystem::permissions(*config_.mqtt.password_file, std::filesystem::perms::group_read,
                               std::filesystem::perm_options::add);
  const Finding broker = checked();
  EXPECT_EQ(broker.kind, Finding::Kind::Blocking) << broker.what;
  EXPECT_THAT(broker.what, HasSubstr("mqtt.password_file"));
  EXPECT_THAT(broker.fix, HasSubstr("chmod 600"));
}

TEST_F(DoctorBroker, TheCommandReportsABrokerProblemLastAndStillExits0) {
  const std::string url =
      "mqtt://127.0.0.1:" + std::to_string(testing_support::free_loopback_port());
  const testing_support::ProgramRun run = testing_support::run_tvremote(
      {"doctor", "--data-dir", (dir_.path() / "data").string(), "--listen", "127.0.0.1:0", "--ir",
       "capture:" + (dir_.path() / "ir.txt").string(), "--mqtt", url},
      testing_support::Stderr::Kept);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("problem  MQTT broker " + url + " cannot be reached"));
  // Both searches give the first hit, so equal offsets mean that no other problem is printed
  // before the broker's.
  EXPECT_EQ(run.output.find("problem"), run.output.find("problem  MQTT")) << run.output;
}

}  // namespace
}  // namespace tvremote
