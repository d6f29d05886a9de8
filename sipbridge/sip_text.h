#pragma once

// Chat texts travel to and from the engine as UTF-8 and are kept in the
// system's narrow code page. Each returns the bytes written including the
// terminator; with a null output the bytes needed; 0 for a null input or when
// the result does not fit the kChatTextBytes output buffer (left untouched).
constexpr int kChatTextBytes = 2048;

int ansiToUtf8(const char* ansi, char* utf8);
int utf8ToAnsi(const char* utf8, char* ansi);
