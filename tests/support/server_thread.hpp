#pragma once

#include <atomic>
#include <thread>

namespace httplib {
class Server;
}

namespace tvremote {

// Runs the accept loop of a bound server on a thread of its own. The server's stop() does
// nothing to a loop that has not begun, and the join would then wait forever; so the
// constructor returns only once the loop runs, or has already ended.
class ServerThread {
 public:
  explicit ServerThread(httplib::Server& server);
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;
  // Ends the loop and joins the thread.
  ~ServerThread();

 private:
  httplib::Server& server_;
  std::atomic<bool> ended_{false};
  std::thread thread_;  // last, so it starts once the rest is ready
};

}  // namespace tvremote
