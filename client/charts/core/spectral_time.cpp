#include "client/charts/core/spectral_time.h"

SpectralTimeWindow::SpectralTimeWindow() {
  for (int i = 0; i < 4; ++i) values.push_back(0);
  values.push_back(1.0);
}

bool SpectralTimeWindow::follow(double a, double b) {
  if (values.size() != 5) {
    values.clear();
    for (int i = 0; i < 4; ++i) values.push_back(0);
    values.push_back(1.0);
  }
  bool changed = false;
  if (a == 0 && b == 0)
    for (int i = 0; i < 4; ++i)
      if (values[i] != 0) {
        values[i] = 0;
        changed = true;
      }
  if (a == values[0] && b == values[1]) return changed;
  // At the data's end the window follows: it slides, unless it starts at the data's start.
  if (values[3] > values[1] - 1) {
    if (values[2] != values[0]) values[2] += b - values[3];
    values[3] = b;
  }
  values[0] = a;
  values[1] = b;
  return true;
}
