#include "graph/wtree.h"

#include <algorithm>
#include <memory>

#include "base/parallel.h"
#include "graph/component_plan.h"
#include "graph/level_walk.h"

namespace {

// Where expanding a node puts what it finds: appended to the tree's lists,
// or written in place from known positions.
struct appending_lists {
  huge_unset_vector<int32_t>& nodes;
  huge_vector<wlink>& links;
  huge_unset_vector<int32_t>& treeLinks;

  // Numbers a newly discovered node, reached by the link added next.
  int32_t discover(int32_t id) {
    nodes.push_back(id);
    treeLinks.push_back(static_cast<int32_t>(links.size()));
    return static_cast<int32_t>(nodes.size());
  }
  void link(int32_t from, int32_t to) {
    wlink l;
    l.setlink(from, to);
    links.push_back(l);
  }
};

struct placing_lists {
  int32_t* nodes;      // entry i is node i + 1, as in the tree
  int32_t* treeLinks;  // likewise
  wlink* links;
  int32_t next;  // the number the next discovered node gets
  size_t at;     // where the next link goes

  int32_t discover(int32_t id) {
    nodes[next - 1] = id;
    treeLinks[next - 1] = static_cast<int32_t>(at);
    return next++;
  }
  void link(int32_t from, int32_t to) { links[at++].setlink(from, to); }
};

// Expands node k, nodes[i]: every link it takes leads from k to its other
// end, whatever its input direction, and an other end without a number is
// numbered next. A self-loop's other end is its node, never numbered below
// it: the loop is taken as a link that is not a tree link, and a component
// of self-loops alone is one node. A node's list is prefetched when it is
// discovered, and nodes a few places ahead in the queue, of the known
// nodes[0 .. known - 1], have their entries and lists prefetched
// (link_pool::prefetchAhead).
template <class Lists>
uint32_t expand_node(link_pool* from, const huge_unset_vector<int32_t>& nodes, size_t i,
                     size_t known, Lists& lists) {
  from->prefetchAhead(nodes, i, known);
  const int32_t k = static_cast<int32_t>(i) + 1;
  return from->takeLinksOf(nodes[i], [&](int32_t other, int32_t& otherNumber) {
    if (otherNumber < 0) {
      otherNumber = lists.discover(other);
      from->prefetchList(other);
    }
    lists.link(k, otherNumber);
  });
}

}  // namespace

void wtree::walkTree(link_pool* from, int32_t root, level_walk* wide, parent_choice* parents) {
  const size_t firstLink = links.size();
  hangNext();
  // Node numbers continue from those already in the tree; the node index
  // keeps each identifier's number, which only the nodes of the component
  // being walked are compared with.
  const size_t start = nodes.size();
  nodes.push_back(root);
  from->nodeIndex(root) = numNodes;

  // Expanding the nodes one by one in order of discovery visits them level by
  // level: [i, end) is one level, and what it discovers the next.
  appending_lists lists{nodes, links, treeLinks};
  int32_t depth = 0;
  int64_t depthSum = 0;
  int64_t taken = 0;
  for (size_t i = start; i < nodes.size(); ++depth) {
    const size_t end = nodes.size();
    depthSum += int64_t{depth} * static_cast<int64_t>(end - i);
    if (parents != nullptr) {
      parents->expand(from, {&nodes, &links, &treeLinks}, i, end);
      i = end;
      continue;
    }
    if (wide != nullptr && wide->takes(*from, nodes, i, end)) {
      wide->expand(from, {&nodes, &links, &treeLinks}, i, end);
      i = end;
      continue;
    }
    for (; i < end; ++i) taken += expand_node(from, nodes, i, nodes.size(), lists);
  }
  from->took(taken);
  recordSpan(firstLink, depth - 1, depthSum);
}

void wtree::walkPlanned(link_pool* from, const planned_component* plan, size_t count,
                        thread_team* team, int parts, parent_rule rule) {
  // Where each component's links start, from the first component's, its
  // root link included; its nodes start where those of the ones before end.
  std::vector<size_t> linkAt(count + 1, 0), nodeAt(count + 1, 0);
  for (size_t c = 0; c < count; ++c) {
    linkAt[c + 1] = linkAt[c] + static_cast<size_t>(plan[c].links) + 1;
    nodeAt[c + 1] = nodeAt[c] + static_cast<size_t>(plan[c].nodes);
  }
  const size_t firstLink = links.size(), firstNode = nodes.size();
  const size_t firstSpan = components.size();
  links.resize(firstLink + linkAt[count]);
  nodes.resize(firstNode + nodeAt[count]);
  treeLinks.resize(firstNode + nodeAt[count]);
  components.resize(firstSpan + count);

  team->run([&](int part) {
    // The components whose links start in this part's share of them.
    size_t lo, hi;
    split_range(linkAt[count], parts, part, &lo, &hi);
    const size_t begin = static_cast<size_t>(
        std::lower_bound(linkAt.begin(), linkAt.end() - 1, lo) - linkAt.begin());
    const size_t end = static_cast<size_t>(std::lower_bound(linkAt.begin(), linkAt.end() - 1, hi) -
                                           linkAt.begin());
    std::unique_ptr<parent_choice> parents;
    if (rule == parent_rule::degree) parents = std::make_unique<parent_choice>(1, 0);
    for (size_t c = begin; c < end; ++c) {
      const auto first = static_cast<int32_t>(firstNode + nodeAt[c]) + 1;
      placing_lists lists{nodes.data(), treeLinks.data(), links.data(), first,
                          firstLink + linkAt[c]};
      // The root, reached by the root link.
      from->nodeIndex(plan[c].root) = lists.discover(plan[c].root);
      lists.link(0, first);
      int32_t depth = 0;
      int64_t depthSum = 0;
      for (auto i = static_cast<size_t>(first) - 1; i < static_cast<size_t>(lists.next) - 1;
           ++depth) {
        const auto level = static_cast<size_t>(lists.next) - 1;
        depthSum += int64_t{depth} * static_cast<int64_t>(level - i);
        if (parents) {
          const parent_choice::level_counts got =
              parents->expandAt(from, {&nodes, &links, &treeLinks}, i, level, lists.at);
          lists.next += static_cast<int32_t>(got.found);
          lists.at += got.links;
          i = level;
          continue;
        }
        for (; i < level; ++i) {
          expand_node(from, nodes, i, static_cast<size_t>(lists.next) - 1, lists);
        }
      }
      component_span& s = components[firstSpan + c];
      s.firstNode = first;
      s.nodes = plan[c].nodes;
      s.firstLink = static_cast<int32_t>(firstLink + linkAt[c]);
      s.links = static_cast<int32_t>(plan[c].links) + 1;
      s.depth = depth - 1;
      s.depthSum = depthSum;
    }
  });
  int64_t taken = 0;
  for (size_t c = 0; c < count; ++c) taken += plan[c].links;
  from->took(taken);
  numNodes = static_cast<int32_t>(nodes.size()) + 1;
}

void wtree::placeWalkedAhead(size_t ahead) {
  if (ahead == 0) return;
  // Components go by their lowest identifiers; those after the first
  // `ahead` are in that order already.
  std::vector<int32_t> lowest(components.size());
  for (size_t c = 0; c < components.size(); ++c) {
    auto first = nodes.begin() + (components[c].firstNode - 1);
    lowest[c] = *std::min_element(first, first + components[c].nodes);
  }
  auto at = [&lowest](size_t c) { return lowest.begin() + static_cast<long>(c); };
  auto rotate = [&](size_t first, size_t middle, size_t last) {
    if (first == middle || middle == last) return;
    rotateComponents(first, middle, last);
    std::rotate(at(first), at(middle), at(last));
  };
  // The ones walked ahead put in order among themselves, each moved in
  // front of those before it with higher identifiers.
  for (size_t c = 1; c < ahead; ++c) {
    rotate(static_cast<size_t>(std::upper_bound(at(0), at(c), lowest[c]) - at(0)), c, c + 1);
  }
  // Then, from the first: the components after them with lower identifiers
  // than the first one move in front of them all, and it is in its place.
  // Every other component moves once, the ones walked ahead once for each
  // before them.
  for (size_t first = 0, end = ahead; first < end; ++first) {
    size_t before =
        static_cast<size_t>(std::lower_bound(at(end), lowest.end(), lowest[first]) - at(0));
    rotate(first, end, before);
    first += before - end;
    end = before;
  }
}

void wtree::rotateComponents(size_t first, size_t middle, size_t last) {
  const component_span& end = components[last - 1];
  // Entry i of nodes is node i + 1, and so is that of treeLinks: each node
  // has the one tree link that reached it, the root links included.
  const auto n0 = static_cast<long>(components[first].firstNode - 1);
  const auto n1 = static_cast<long>(components[middle].firstNode - 1);
  const auto n2 = static_cast<long>(end.firstNode - 1 + end.nodes);
  const auto l0 = static_cast<long>(components[first].firstLink);
  const auto l1 = static_cast<long>(components[middle].firstLink);
  const auto l2 = static_cast<long>(end.firstLink + end.links);
  const auto nodesBefore = static_cast<int32_t>(n1 - n0),
             nodesAfter = static_cast<int32_t>(n2 - n1);
  const auto linksBefore = static_cast<int32_t>(l1 - l0),
             linksAfter = static_cast<int32_t>(l2 - l1);
  std::rotate(nodes.begin() + n0, nodes.begin() + n1, nodes.begin() + n2);
  std::rotate(treeLinks.begin() + n0, treeLinks.begin() + n1, treeLinks.begin() + n2);
  std::rotate(links.begin() + l0, links.begin() + l1, links.begin() + l2);

  // Node 0 stays the root; every other number moves with its component.
  auto shift = [this](long from, long to, int32_t by) {
    for (auto l = links.begin() + from; l != links.begin() + to; ++l) {
      if (l->source != 0) l->source += by;
      l->destination += by;
    }
  };
  shift(l0, l0 + linksAfter, -nodesBefore);
  shift(l0 + linksAfter, l2, nodesAfter);
  for (long t = n0; t < n0 + nodesAfter; ++t) treeLinks[static_cast<size_t>(t)] -= linksBefore;
  for (long t = n0 + nodesAfter; t < n2; ++t) treeLinks[static_cast<size_t>(t)] += linksAfter;
  for (size_t c = first; c < last; ++c) {
    component_span& s = components[c];
    s.firstNode += c < middle ? nodesAfter : -nodesBefore;
    s.firstLink += c < middle ? linksAfter : -linksBefore;
  }
  std::rotate(components.begin() + static_cast<long>(first),
              components.begin() + static_cast<long>(middle),
              components.begin() + static_cast<long>(last));
}

void wtree::hangNext() {
  treeLinks.push_back(static_cast<int32_t>(links.size()));
  links.emplace_back(0, numNodes);
}

void wtree::recordSpan(size_t firstLink, int32_t depth, int64_t depthSum) {
  component_span s;
  s.firstNode = numNodes;
  s.nodes = static_cast<int32_t>(nodes.size()) + 1 - numNodes;
  s.firstLink = static_cast<int32_t>(firstLink);
  s.links = static_cast<int32_t>(links.size() - firstLink);
  s.depth = depth;
  s.depthSum = depthSum;
  components.push_back(s);
  numNodes = static_cast<int32_t>(nodes.size()) + 1;
}
