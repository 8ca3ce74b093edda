#pragma once

namespace tvremote {

// Whether `fd` is the stream that systemd connected to the journal: the service manager names
// it in JOURNAL_STREAM as DEVICE:INODE. The journal stamps each line itself, so the log then
// leaves out its own time.
bool is_journal_stream(int fd, const char* journal_stream);

}  // namespace tvremote
