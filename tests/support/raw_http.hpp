#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvremote::testing_support {

// A client that sends whatever bytes a test wants, well-formed or not, to a server on
// 127.0.0.1 (or another loopback address). Every wait is bounded, so a server that never answers
// fails the test.
class RawConnection {
 public:
  // Connects at once; connected() says whether it worked. A receive buffer size other than 0
  // fixes the kernel's buffer for this end (it grows by itself otherwise).
  explicit RawConnection(std::uint16_t port, int receive_buffer_bytes = 0)
      : RawConnection("127.0.0.1", port, receive_buffer_bytes) {}
  // `ip` is a literal address, "::1" or "127.0.0.1".
  RawConnection(const std::string& ip, std::uint16_t port, int receive_buffer_bytes = 0);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // False once the server has closed the connection (or reset it).
  bool send(std::string_view bytes);
  // What arrives within `wait`, up to the server's close; stops early once `until` shows up.
  std::string receive(std::chrono::milliseconds wait, std::string_view until = {});
  // One whole answer: its head, then Content-Length bytes of body.
  std::string receive_response(std::chrono::milliseconds wait);
  // True when the server closes the connection within `wait` (whatever it sends first).
  bool closed_within(std::chrono::milliseconds wait);
  // What one read gives within `wait` ("" when nothing came); nothing once the connection ended.
  std::optional<std::string> receive_some(std::chrono::milliseconds wait);
  // Ends both directions; a read waiting on another thread returns.
  void shut_down();

 private:
  // Appends what one read gives; false when nothing came by `deadline` or the connection ended.
  bool read_some(std::chrono::steady_clock::time_point deadline, std::string& into);

  int fd_ = -1;
  std::string pending_;
};

// The status code of an answer's status line; 0 when there is none.
int status_of(std::string_view response);
// The body after the head.
std::string body_of(std::string_view response);

}  // namespace tvremote::testing_support
