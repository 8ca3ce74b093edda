#include "support/server_thread.hpp"

#include <httplib.h>

#include <chrono>

namespace tvremote {

ServerThread::ServerThread(httplib::Server& server)
    : server_(server), thread_([this] {
        server_.listen_after_bind();
        ended_ = true;
      }) {
  // The library tells no one when its loop begins, so this looks until it has.
  while (!server_.is_running() && !ended_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServerThread::~ServerThread() {
  server_.stop();
  thread_.join();
}

}  // namespace tvremote
