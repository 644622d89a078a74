#include "sg_core/stable_order.h"

std::vector<std::size_t> StableOrder(const std::vector<std::int64_t>& keys) {
  const std::size_t count = keys.size();
  std::vector<std::size_t> order(count), merged(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  // Bottom-up merge of runs of width 1, 2, 4, ...; taking from the left run
  // on equal keys keeps equal elements in their order.
  for (std::size_t width = 1; width < count; width *= 2) {
    for (std::size_t start = 0; start < count; start += 2 * width) {
      const std::size_t middle = start + width < count ? start + width : count;
      const std::size_t end = middle + width < count ? middle + width : count;
      std::size_t left = start, right = middle, out = start;
      while (left < middle && right < end)
        merged[out++] = keys[order[right]] < keys[order[left]] ? order[right++] : order[left++];
      while (left < middle) merged[out++] = order[left++];
      while (right < end) merged[out++] = order[right++];
    }
    order.swap(merged);
  }
  return order;
}
