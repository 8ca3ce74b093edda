/*
 * Speaks raw HTTP over a plain TCP socket for tests, with the caller choosing the exact bytes
 * sent. The constructor connects at once and leaves fd_ negative on failure. The receiving methods
 * poll before they read, so a silent server costs no more than the given wait. Bytes read beyond
 * one answer are kept in pending_, and the next receive starts from them. The two free functions
 * take the status code and the body out of an answer already received.
 */
#include "support/raw_http.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

namespace tvremote::testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever"; a deadline already past
// thus becomes a plain look at what is ready.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace

RawConnection::RawConnection(const std::string& ip, std::uint16_t port, int receive_buffer_bytes) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // The numeric flags rule out a name lookup. A failure returns with fd_ still at -1, so
  // connected() is false.
  if (::getaddrinfo(ip.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return;
  fd_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before connect, since TCP settles its window scaling during the handshake.
  if (fd_ >= 0 && receive_buffer_bytes > 0) {
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer_bytes, sizeof receive_buffer_bytes);
  }
  if (fd_ >= 0 && ::connect(fd_, found->ai_addr, found->ai_addrlen) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  ::freeaddrinfo(found);
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
    // SIGPIPE, which would end the test process. A short write goes round the loop with the rest.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool RawConnection::read_some(std::chrono::steady_clock::time_point deadline, std::string& into) {
  pollfd fd{fd_, POLLIN, 0};
  if (::poll(&fd, 1, remaining_ms(deadline)) <= 0) return false;
  char buffer[16 * 1024];
  const ssize_t read = ::recv(fd_, buffer, sizeof buffer, 0);
  if (read <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(read));
  return true;
}

std::string RawConnection::receive(std::chrono::milliseconds wait, std::string_view until) {
  const auto deadline = Clock::now() + wait;
  std::string got = std::move(pending_);
  pending_.clear();
  while ((until.empty() || got.find(until) == std::string::npos) && read_some(deadline, got)) {
  }
  return got;
}

std::string RawConnection::receive_response(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  std::string got = receive(wait, "\r\n\r\n");
  const std::size_t head_end = got.find("\r\n\r\n");
  if (head_end == std::string::npos) return got;
  std::size_t length = 0;
  const std::string_view head(got.data(), head_end);
  constexpr std::string_view kLength = "Content-Length: ";
  if (const std::size_t at = head.find(kLength); at != std::string_view::npos) {
    const char* start = head.data() + at + kLength.size();
    std::from_chars(start, head.data() + head.size(), length);
  }
  // The 4 is the blank line "\r\n\r\n". With head_end 40 and a length of 5, the answer is 49
  // bytes; without a Content-Length it ends at its head.
  const std::size_t total = head_end + 4 + length;
  while (got.size() < total && read_some(deadline, got)) {
  }
  // Bytes past this answer belong to the next one.
  if (got.size() > total) {
    pending_ = got.substr(total);
    got.resize(total);
  }
  return got;
}

bool RawConnection::closed_within(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  std::string ignored;
  while (true) {
    pollfd fd{fd_, POLLIN, 0};
    // Polled here first because read_some returns false both for a timeout and for an ended
    // connection. Once poll reports something, a false can only mean the end.
    if (::poll(&fd, 1, remaining_ms(deadline)) <= 0) return false;
    if (!read_some(deadline, ignored)) return true;
    ignored.clear();
  }
}

std::optional<std::string> RawConnection::receive_some(std::chrono::milliseconds wait) {
  pollfd fd{fd_, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return std::string();
  std::string got;
  if (!read_some(Clock::now(), got)) return std::nullopt;
  return got;
}

void RawConnection::shut_down() {
  ::shutdown(fd_, SHUT_RDWR);
}

// Needs 12 characters, the 9 of the prefix and 3 digits: "HTTP/1.1 404 Not Found" gives 404, while
// "HTTP/1.1 40" gives 0.
int status_of(std::string_view response) {
  constexpr std::string_view kVersion = "HTTP/1.1 ";
  if (!response.starts_with(kVersion) || response.size() < kVersion.size() + 3) return 0;
  int status = 0;
  std::from_chars(response.data() + kVersion.size(), response.data() + kVersion.size() + 3, status);
  return status;
}

std::string body_of(std::string_view response) {
  const std::size_t head_end = response.find("\r\n\r\n");
  return head_end == std::string_view::npos ? std::string()
                                            : std::string(response.substr(head_end + 4));
}

}  // namespace tvremote::testing_support
