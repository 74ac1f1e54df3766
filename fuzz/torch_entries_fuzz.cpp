// The torch's entries as the router sends them: any message read into a torch entry, and
// the labels of every breakdown of it, without a crash; the totals are the sums of their
// parts.
//
// Input: a flat message (the entry as it came in a page of the torch's list).
#include "base/globals.h"
#include "client/tools/core/torch.h"
#include "fuzz/fuzz_support.h"
#include "model/registry.h"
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
  nv::message m;
  if (!m.parse(data, (uint32_t)size)) return 0;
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
