/* The yardstick for the served app's taps: a small C server on one thread that asks of the
   kernel only what a tap must. It answers the page's files and state with short texts and keeps
   every event stream open; for each POST /api/click it appends a signal's recording to CAPTURE
   as the capture emitter does (a stat of the path, one write), answers, and sends each stream
   events of the size the app sends for a key press. No engine and no snapshot: the time beside
   it is what the app costs over the kernel's share of a tap.

   Usage: baseline_server CAPTURE. It prints "open http://127.0.0.1:PORT/?token=TOKEN", as the
   app does, and serves until it is killed. */
#define _GNU_SOURCE /* memmem */
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

enum { kMaxRequest = 16384, kMaxStreams = 1024, kEventBytes = 660 };

struct connection {
  int fd;
  int is_stream;
  size_t used;
  char request[kMaxRequest];
};

static struct connection* streams[kMaxStreams];
static size_t stream_count;
static char bearer[64];
static long vibrations;
static const char* capture_path;
static int capture_fd = -1;
static char capture_text[1024];
static size_t capture_length;

static void drop(struct connection* c) {
  for (size_t i = 0; i < stream_count; ++i) {
    if (streams[i] == c) streams[i] = streams[--stream_count];
  }
  close(c->fd);
  free(c);
}

static int send_all(int fd, struct iovec* parts, int count) {
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += parts[i].iov_len;
  struct msghdr message = {.msg_iov = parts, .msg_iovlen = (size_t)count};
  /* A yardstick need not wait for a full socket: a short send drops the connection. */
  return sendmsg(fd, &message, MSG_NOSIGNAL) == (ssize_t)total ? 0 : -1;
}

static int answer(struct connection* c, const char* type, const char* body) {
  char head[160];
  int length = snprintf(head, sizeof head,
                        "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\n\r\n", type,
                        strlen(body));
  struct iovec parts[] = {{head, (size_t)length}, {(void*)body, strlen(body)}};
  return send_all(c->fd, parts, 2);
}

static void tell_streams(void) {
  static char signal_event[kEventBytes];
  char change[96];
  int change_length = snprintf(change, sizeof change,
                               "event: change\ndata: {\"version\":%ld,\"vibrations\":%ld}\n\n",
                               vibrations, vibrations);
  size_t signal_length = kEventBytes - (size_t)change_length;
  memcpy(signal_event, "event: signal\ndata: ", 20);
  memset(signal_event + 20, 'x', signal_length - 22);
  memcpy(signal_event + signal_length - 2, "\n\n", 2);
  for (size_t i = 0; i < stream_count;) {
    struct iovec parts[] = {{signal_event, signal_length}, {change, (size_t)change_length}};
    if (send_all(streams[i]->fd, parts, 2) == 0) {
      ++i;
      continue;
    }
    /* Freed when its end is read: it may still wait among the events at hand. */
    shutdown(streams[i]->fd, SHUT_RDWR);
    streams[i] = streams[--stream_count];
  }
}

static int click(struct connection* c) {
  ++vibrations;
  struct stat status;
  if (stat(capture_path, &status) != 0 ||
      write(capture_fd, capture_text, capture_length) != (ssize_t)capture_length) {
    perror("baseline_server: capture");
    exit(1);
  }
  char body[48];
  snprintf(body, sizeof body, "{\"version\":%ld}", vibrations);
  if (answer(c, "application/json", body) != 0) return -1;
  tell_streams();
  return 0;
}

/* One whole request at the start of c->request: -1 to drop the connection. */
static int serve(struct connection* c, size_t length) {
  const char* text = c->request;
  int api = strncmp(text, "GET /api/", 9) == 0 || strncmp(text, "POST /api/", 10) == 0;
  if (api && !memmem(text, length, bearer, strlen(bearer))) return -1;
  if (strncmp(text, "GET /api/events ", 16) == 0) {
    if (stream_count == kMaxStreams) return -1;
    char state[96];
    int state_length = snprintf(state, sizeof state,
                                "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n"
                                "event: state\ndata: {\"vibrations\":%ld}\n\n",
                                vibrations);
    struct iovec parts[] = {{state, (size_t)state_length}};
    if (send_all(c->fd, parts, 1) != 0) return -1;
    c->is_stream = 1;
    streams[stream_count++] = c;
    return 0;
  }
  if (strncmp(text, "POST /api/click ", 16) == 0) return click(c);
  if (strncmp(text, "GET /api/state ", 15) == 0) {
    char state[64];
    snprintf(state, sizeof state, "{\"scene\":\"main\",\"vibrations\":%ld}", vibrations);
    return answer(c, "application/json", state);
  }
  return answer(c, "text/plain", "ok");
}

/* The length of the whole request that c->request starts with, or 0 while it is not whole. */
static size_t whole_request(const struct connection* c) {
  const char* end = memmem(c->request, c->used, "\r\n\r\n", 4);
  if (end == NULL) return 0;
  size_t head = (size_t)(end - c->request) + 4;
  size_t body = 0;
  const char* field = memmem(c->request, head, "Content-Length: ", 16);
  if (field != NULL) body = strtoul(field + 16, NULL, 10);
  if (body > kMaxRequest) body = kMaxRequest; /* never whole: the buffer fills and it drops */
  return c->used >= head + body ? head + body : 0;
}

static void readable(struct connection* c) {
  for (;;) {
    if (c->used == kMaxRequest) {
      drop(c);
      return;
    }
    ssize_t got = read(c->fd, c->request + c->used, kMaxRequest - c->used);
    if (got == 0 || (got < 0 && errno != EAGAIN)) {
      drop(c);
      return;
    }
    if (got < 0) return;
    c->used += (size_t)got;
    for (size_t length; (length = whole_request(c)) > 0;) {
      if (c->is_stream || serve(c, length) != 0) {
        drop(c);
        return;
      }
      memmove(c->request, c->request + length, c->used - length);
      c->used -= length;
    }
  }
}

static void make_capture_text(void) {
  capture_length = (size_t)snprintf(capture_text, sizeof capture_text,
                                    "space 125000\n# sent 2026-01-01T00:00:00.000Z\n"
                                    "carrier 38000\npulse 4500\nspace 4500\n");
  while (capture_length + 24 < sizeof capture_text && capture_length < 745) {
    capture_length +=
        (size_t)snprintf(capture_text + capture_length, sizeof capture_text - capture_length,
                         "pulse 560\nspace 1690\n");
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: baseline_server CAPTURE\n");
    return 2;
  }
  capture_path = argv[1];
  capture_fd = open(capture_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  unsigned char secret[16];
  if (capture_fd < 0 || getrandom(secret, sizeof secret, 0) != (ssize_t)sizeof secret) {
    perror("baseline_server");
    return 1;
  }
  char token[33];
  for (size_t i = 0; i < sizeof secret; ++i) snprintf(token + 2 * i, 3, "%02x", secret[i]);
  snprintf(bearer, sizeof bearer, "Authorization: Bearer %s\r\n", token);
  make_capture_text();

  int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  struct sockaddr_in address = {.sin_family = AF_INET, .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
  socklen_t size = sizeof address;
  int poller = epoll_create1(EPOLL_CLOEXEC);
  struct epoll_event listening = {.events = EPOLLIN, .data.ptr = NULL};
  if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 ||
      listen(listener, 512) != 0 || getsockname(listener, (struct sockaddr*)&address, &size) != 0 ||
      poller < 0 || epoll_ctl(poller, EPOLL_CTL_ADD, listener, &listening) != 0) {
    perror("baseline_server");
    return 1;
  }
  printf("open http://127.0.0.1:%d/?token=%s\n", ntohs(address.sin_port), token);
  fflush(stdout);

  struct epoll_event ready[64];
  for (;;) {
    int count = epoll_wait(poller, ready, 64, -1);
    if (count < 0 && errno != EINTR) {
      perror("baseline_server");
      return 1;
    }
    for (int i = 0; i < count; ++i) {
      if (ready[i].data.ptr != NULL) {
        readable(ready[i].data.ptr);
        continue;
      }
      int fd;
      while ((fd = accept4(listener, NULL, NULL, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
        /* As the app's sockets: each answer and event leaves at once. */
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        struct connection* c = calloc(1, sizeof *c);
        struct epoll_event event = {.events = EPOLLIN | EPOLLET, .data.ptr = c};
        if (c == NULL || (c->fd = fd, epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event)) != 0) {
          close(fd);
          free(c);
        }
      }
    }
  }
}
