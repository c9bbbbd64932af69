// The branches of the benchmarks' synthetic meshed networks.
#pragma once

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace bench {

// Buses 0 .. buses-1 on a square grid of `side` buses a row: a random
// spanning tree of grid neighbours, then further neighbour links until
// there are `wanted` branches (or no neighbour is left).
inline std::vector<std::pair<int, int>> grid_links(int buses, int side, std::size_t wanted,
                                                   std::mt19937& rng) {
  std::vector<std::pair<int, int>> links;
  for (int b = 0; b < buses; ++b) {
    const int row = b / side, col = b % side;
    if (col + 1 < side && b + 1 < buses) links.emplace_back(b, b + 1);
    if (row + 1 < side && b + side < buses) links.emplace_back(b, b + side);
  }
  std::shuffle(links.begin(), links.end(), rng);
  std::vector<int> parent(static_cast<std::size_t>(buses));
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  std::vector<std::pair<int, int>> tree, extra;
  for (const auto& [a, b] : links) {
    const int ra = find(a), rb = find(b);
    if (ra != rb) {
      parent[ra] = rb;
      tree.emplace_back(a, b);
    } else {
      extra.emplace_back(a, b);
    }
  }
  while (tree.size() < wanted && !extra.empty()) {
    tree.push_back(extra.back());
    extra.pop_back();
  }
  return tree;
}

}  // namespace bench
