// sanvel-compare's worker protocol. Every message is a frame: its payload's
// length as 4 bytes (little-endian), then the payload. The worker starts
// with a hello frame (0 and nothing else when the module is loaded with all
// nine entry points, else 1 and the reason); then for each request frame, a
// batch of calls, it answers with one frame of their results, in order.
//   call:   function index (1 byte), then per argument 1 byte (0 null,
//           1 present) and a text (length, 4 bytes, and its bytes) or a
//           small integer (2 bytes)
//   result: outcome (1 byte), length (4 bytes), bytes
#ifndef SANVEL_TOOLS_COMPARE_FRAMES_H
#define SANVEL_TOOLS_COMPARE_FRAMES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calls.h"

namespace sanvel::compare {

// A payload no worker or parent accepts beyond: far more than any batch.
inline constexpr std::uint32_t kMaxFrame = 256u << 20;

std::string frame(std::string_view payload);
std::uint32_t frameLength(const unsigned char header[4]);

std::string encodeCalls(const Call* calls, std::size_t count);
std::optional<std::vector<Call>> decodeCalls(std::string_view payload);

std::string encodeResults(const std::vector<Result>& results);
std::optional<std::vector<Result>> decodeResults(std::string_view payload);

// The hello frame: an empty error is success.
std::string encodeHello(std::string_view error);
std::optional<std::string> decodeHello(std::string_view payload);

}  // namespace sanvel::compare

#endif
