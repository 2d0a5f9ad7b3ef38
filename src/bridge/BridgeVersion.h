#pragma once

// halvorn-bridge's version strings: printed by the command line, logged at
// daemon start and returned by bridge/status.
namespace BridgeVersion {
inline constexpr const char *version = "0.4.1";
inline constexpr const char *build = "4";
}
