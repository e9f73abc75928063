/*
 * Treats the statements as a graph whose nodes are their indexes and whose edges join STATINGs
 * only, and gives one shortest cycle for each strongly connected component that holds one. The
 * edges lie in one flat array, cut into runs by `first`. A depth-first pass over them numbers the
 * components and notes the lowest index in each cyclic one; a breadth-first pass then starts from
 * that index and stays within its component. Since indexes follow the order of `statements`, the
 * lowest is the earliest.
 */
#include "frontend/stating_cycles.h"

#include <algorithm>
#include <cstdint>

namespace frontend {

std::vector<StatingCycle> statingCycles(const std::vector<const Statement*>& statements,
                                        const LabelIndex& byLabel) {
  const uint32_t n = static_cast<uint32_t>(statements.size());
  std::unordered_map<const Statement*, uint32_t> number;
  for (uint32_t i = 0; i < n; ++i)
    if (statements[i]->kind() == StatementKind::Stating) number.emplace(statements[i], i);
  if (number.empty()) return {};

  // The edges, one run per statement: to each STATING it lists, in list order.
  std::vector<uint32_t> first(n + 1, 0), edges;
  for (uint32_t i = 0; i < n; ++i) {
    first[i] = static_cast<uint32_t>(edges.size());
    if (statements[i]->kind() != StatementKind::Stating) continue;
    size_t from = edges.size();
    for (const Item* item = statements[i]->itemList(); item; item = item->nextItem()) {
      const Statement* bearer = byLabel.find(item->payload().text.view());
      if (!bearer) continue;
      auto target = number.find(bearer);
      // A label that names another kind of statement gives no edge, since only a STATING can lead
      // on.
      if (target != number.end()) edges.push_back(target->second);
    }
    std::reverse(edges.begin() + static_cast<std::ptrdiff_t>(from), edges.end());  // the list is kept backwards
  }
  // Closes the last run, so that first[v + 1] can be read for the last statement too.
  first[n] = static_cast<uint32_t>(edges.size());

  // Tarjan's strongly connected components, without recursion: a chain of
  // a million STATINGs must not take a million frames.
  constexpr uint32_t kUnseen = UINT32_MAX;
  // `next` keeps each statement's place in its run while the statements it leads to are walked, as
  // a recursive call's frame would.
  std::vector<uint32_t> index(n, kUnseen), low(n, 0), component(n, kUnseen), next(n, 0);
  std::vector<uint32_t> stack, path;
  std::vector<bool> onStack(n, false);
  uint32_t counter = 0, components = 0;
  std::vector<uint32_t> cyclic;  // the earliest statement of each component that holds a cycle
  for (uint32_t root = 0; root < n; ++root) {
    if (index[root] != kUnseen || statements[root]->kind() != StatementKind::Stating) continue;
    path.push_back(root);
    while (!path.empty()) {
      uint32_t v = path.back();
      if (index[v] == kUnseen) {
        index[v] = low[v] = counter++;
        next[v] = first[v];
        stack.push_back(v);
        onStack[v] = true;
      }
      if (next[v] < first[v + 1]) {
        uint32_t w = edges[next[v]++];
        if (index[w] == kUnseen)
          path.push_back(w);
        else if (onStack[w])
          low[v] = std::min(low[v], index[w]);
        continue;
      }
      path.pop_back();
      // Where v closes a component of its own this changes nothing: low[v] is then v's index,
      // which is above the parent's.
      if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[v]);
      if (low[v] != index[v]) continue;
      uint32_t earliest = v, size = 0, w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        component[w] = components;
        earliest = std::min(earliest, w);
        ++size;
      } while (w != v);
      // A component of one statement is a cycle only if that statement lists itself.
      bool selfLoop = std::find(edges.begin() + first[v], edges.begin() + first[v + 1], v) != edges.begin() + first[v + 1];
      if (size > 1 || selfLoop) cyclic.push_back(earliest);
      ++components;
    }
  }
  std::sort(cyclic.begin(), cyclic.end());

  // For each, the shortest way from its earliest statement back to it
  // within the component.
  std::vector<StatingCycle> cycles;
  // Also marks what the search has reached; kUnseen means not yet.
  std::vector<uint32_t> from(n, kUnseen);
  std::vector<uint32_t> queue;
  for (uint32_t start : cyclic) {
    queue.assign(1, start);
    uint32_t last = kUnseen;
    for (size_t q = 0; q < queue.size() && last == kUnseen; ++q) {
      uint32_t v = queue[q];
      for (uint32_t e = first[v]; e < first[v + 1]; ++e) {
        uint32_t w = edges[e];
        if (component[w] != component[start]) continue;
        if (w == start) {
          last = v;
          break;
        }
        if (from[w] != kUnseen) continue;
        from[w] = v;
        queue.push_back(w);
      }
    }
    StatingCycle cycle;
    // With 0 stating 1, 1 stating 2 and 2 stating 0, `last` is 2: this collects 2 and 1, then 0 is
    // added and the reversal gives 0, 1, 2. A self-loop has `last` equal to `start` and skips the
    // loop.
    for (uint32_t v = last; v != start; v = from[v]) cycle.push_back(statements[v]);
    cycle.push_back(statements[start]);
    std::reverse(cycle.begin(), cycle.end());
    // Only the entries reached are reset, so many small cycles don't each cost a pass over all n.
    for (uint32_t v : queue) from[v] = kUnseen;
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

}  // namespace frontend
