// The update download's response reader on any bytes in any pieces: the first byte picks
// the piece sizes, the rest is the response. The outcome never depends on the cut: the
// same bytes in one piece end in the same state with the same body; a complete response
// holds exactly its announced length; the progress stays within 0-100.
#include "base/ostream.h"
#include "client/system/core/update_download.h"
#include "fuzz/fuzz_support.h"
#include <cstdlib>

namespace {

void check(const UpdateResponse& r) {
  if (r.progress > 100) abort();
  if (r.state == UpdateResponse::DOWNLOADING || r.state == UpdateResponse::COMPLETE) {
    if (r.contentLength == 0 || r.contentLength > UPDATE_MAX_ARCHIVE) abort();
    if (r.body.length() > r.contentLength) abort();
  }
  if (r.state == UpdateResponse::COMPLETE && r.body.length() != r.contentLength) abort();
  if (r.state == UpdateResponse::DOWNLOADING && r.body.length() >= r.contentLength) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzzsupport::quietLog(), true);
  (void)quiet;
  if (size < 1 || size > 0x20000) return 0;
  uint32_t step = data[0] % 64 + 1;
  const uint8_t* bytes = data + 1;
  uint32_t length = (uint32_t)size - 1;

  UpdateResponse pieces;
  for (uint32_t at = 0; at < length;) {
    uint32_t n = length - at < step ? length - at : step;
    pieces.add(bytes + at, n);
    check(pieces);
    at += n;
    step = step * 7 % 61 + 1;  // pieces of changing sizes
  }
  UpdateResponse whole;
  if (length) whole.add(bytes, length);
  check(whole);
  if (pieces.state != whole.state) abort();
  if (whole.state == UpdateResponse::COMPLETE && !(pieces.body == whole.body)) abort();
  if (pieces.contentLength != whole.contentLength) abort();
  return 0;
}
