#pragma once

// The installed programs write no diagnostic output: Qt's own messages
// (platform, style sheet and sound warnings) are dropped, unless the
// environment variable KV_DIAGNOSTICS=1 keeps them for debugging. Tests do
// not call it, so they keep every message.
void silenceDiagnostics();
