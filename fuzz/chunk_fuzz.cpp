// The chunk readers on any bytes: walks, lookups, conversions, projection and printing
// never read past the view; a chunk form that converts to a message converts back.
#include "message/chunk.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x10000) return 0;
  nv::byte_view view(data, (uint32_t)size);
  nv::walkChunk(view, [](const nv::chunk_record&) { return 0; }, true);
  nv::isChunkList(view);
  nv::byte_view value;
  uint32_t key = 0, kind = 0;
  nv::findChunkKey(view, 0x07F80009, value, kind);
  nv::findChunkName(view, "name", value, key);
  nv::chunkNamesWithPrefix(view, "n", [](strview, uint32_t) {});
  nv::chunkText(view);
  nv::chunkValuesText(view);
  vector<uint32_t> keys{0x07F80009, 0x07F0007D, nv::CHUNK_DESCEND, 0x07F00009, nv::CHUNK_ASCEND, 0x08};
  nv::projectChunk(view, keys);
  nv::message m;
  if (nv::chunkToMessage(view, m)) {
    nv::bytes chunk;
    if (!nv::messageToChunk(m, chunk)) abort();
    nv::message back;
    if (!nv::chunkToMessage(nv::byte_view(chunk), back) || !(back == m)) abort();
  }
  nv::bytes flat = nv::chunkToFlat(view);
  if (!flat.empty()) {
    nv::message f;
    if (!f.parse(flat)) abort();
  }
  return 0;
}
