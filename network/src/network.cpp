// Bus bookkeeping of a network: numbers of the input to internal indices.
#include "network/network.h"

namespace network {

std::optional<int> Network::add_bus(int number, double base_kv) {
  const int index = bus_count();
  if (!index_.emplace(number, index).second) return std::nullopt;
  buses_.push_back(Bus{number, base_kv});
  return index;
}

std::optional<int> Network::index_of(int number) const {
  if (number == 0) return kReference;
  const auto it = index_.find(number);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

void Network::set_base_kv(double kv) {
  for (Bus& b : buses_) b.base_kv = kv;
}

}  // namespace network
