// The torch's entries as the router sends them: any message read into a torch entry, and
// the labels of every breakdown of it, without a crash; the totals are the sums of their
// parts.
//
// Input: byte 0 odd: the rest is a flat message (the entry as it came in a page of the
// torch's list); even: the rest gives the fields in order, four bytes each (a short rest
// leaves the later fields out), and byte 0's upper bits drop some of them.
#include "base/globals.h"
#include "client/tools/core/torch.h"
#include "fuzz/fuzz_support.h"
#include "model/types/registry.h"
#include "message/vocabulary.h"
#include "model/router/zib_types.h"
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  new BaseGlobals;
  registerObjectTypes();
  fuzzsupport::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  if (size < 1) return 0;
  nv::message m;
  if (data[0] & 1) {
    if (!m.parse(data + 1, (uint32_t)(size - 1))) return 0;
  } else {
    const uint32_t keys[] = {8, 9, 12, 2, 5, 10, 11, 22, 23, 14, 15, 16, 17, nv::STD_ID};
    size_t at = 1;
    for (uint32_t i = 0; i < sizeof keys / sizeof keys[0] && at + 4 <= size; ++i, at += 4) {
      if ((data[0] >> 1) & (1u << (i % 7))) continue;
      uint32_t v = (uint32_t)data[at] << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
      m.setU32(keys[i], v);
    }
  }
  Ptr<ZibTorch> e(new ZibTorch);
  e->getFields(m, 0xFFFFFFFFu);
  if (e->totalBytes != e->txBytes + e->rxBytes) abort();
  if (e->totalPackets != e->txPackets + e->rxPackets) abort();
  TorchSettings s;
  for (uint32_t i = 0; i < TORCH_COLUMNS; ++i) s.breakdown[i] = true;
  vector<TorchBreakdown> tabs = torchBreakdowns(s);
  if (tabs.size() != 9) abort();
  for (uint32_t i = 0; i < tabs.size(); ++i) {
    string label = torchBreakdownLabel(tabs[i], torchBreakdownKey(tabs[i], *e));
    if (label.empty()) abort();
  }
  return 0;
}
