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
  openComponent();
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
  closeComponent(firstLink, depth - 1, depthSum);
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
      // The root, reached by the root link, whose place mergeTrees() fills.
      from->nodeIndex(plan[c].root) = lists.discover(plan[c].root);
      ++lists.at;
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
      s.nodes = plan[c].nodes;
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

void wtree::mergeTrees(size_t ahead, int threads) {
  const size_t count = components.size();
  if (count == 0) return;
  // The order the components end in, by walk order: those after the first
  // `ahead` are in the order of their lowest identifiers, where the seeds
  // put them; the ones walked ahead go among them by their own.
  std::vector<size_t> order;
  if (ahead > 0) order = placesOf(ahead);
  // The first place whose component moves: every one before it stays.
  size_t moved = 0;
  while (moved < order.size() && order[moved] == moved) ++moved;
  if (moved < order.size()) placeFrom(order, ahead, moved);

  // Each component's first node and link, from the sizes of those before
  // it, and its root link from node 0, on the threads over stretches of
  // the components: the sums of each stretch first, then the places.
  const int parts =
      static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), count / 4096 + 1));
  std::vector<std::pair<int64_t, int64_t>> before(static_cast<size_t>(parts) + 1, {0, 0});
  run_parallel(parts, [&](int part) {
    size_t begin, end;
    split_range(count, parts, part, &begin, &end);
    int64_t n = 0, l = 0;
    for (size_t c = begin; c < end; ++c) {
      n += components[c].nodes;
      l += components[c].links;
    }
    before[static_cast<size_t>(part) + 1] = {n, l};
  });
  for (size_t p = 1; p < before.size(); ++p) {
    before[p].first += before[p - 1].first;
    before[p].second += before[p - 1].second;
  }
  run_parallel(parts, [&](int part) {
    size_t begin, end;
    split_range(count, parts, part, &begin, &end);
    auto node = static_cast<int32_t>(before[static_cast<size_t>(part)].first + 1);
    auto link = static_cast<int32_t>(before[static_cast<size_t>(part)].second);
    for (size_t c = begin; c < end; ++c) {
      component_span& s = components[c];
      s.firstNode = node;
      s.firstLink = link;
      links[static_cast<size_t>(link)] = wlink(0, node);
      node += s.nodes;
      link += s.links;
    }
  });
}

std::vector<size_t> wtree::placesOf(size_t ahead) const {
  const size_t count = components.size();
  std::vector<int32_t> lowest(count);
  size_t node = 0;
  for (size_t c = 0; c < count; ++c) {
    const auto first = nodes.begin() + static_cast<long>(node);
    node += static_cast<size_t>(components[c].nodes);
    lowest[c] = *std::min_element(first, nodes.begin() + static_cast<long>(node));
  }
  std::vector<size_t> walkedAhead(ahead);
  for (size_t c = 0; c < ahead; ++c) walkedAhead[c] = c;
  std::sort(walkedAhead.begin(), walkedAhead.end(),
            [&lowest](size_t a, size_t b) { return lowest[a] < lowest[b]; });
  std::vector<size_t> order;
  order.reserve(count);
  size_t next = ahead;
  for (size_t c : walkedAhead) {
    while (next < count && lowest[next] < lowest[c]) order.push_back(next++);
    order.push_back(c);
  }
  while (next < count) order.push_back(next++);
  return order;
}

void wtree::placeFrom(const std::vector<size_t>& order, size_t ahead, size_t moved) {
  // Where each component stands in walk order, and where it goes.
  const size_t count = components.size();
  std::vector<int32_t> nodeAt(count + 1), linkAt(count + 1), nodeTo(count), linkTo(count);
  nodeAt[0] = 1;
  linkAt[0] = 0;
  for (size_t c = 0; c < count; ++c) {
    nodeAt[c + 1] = nodeAt[c] + components[c].nodes;
    linkAt[c + 1] = linkAt[c] + components[c].links;
  }
  for (size_t k = 0, node = 1, link = 0; k < count; ++k) {
    const size_t c = order[k];
    nodeTo[c] = static_cast<int32_t>(node);
    linkTo[c] = static_cast<int32_t>(link);
    node += static_cast<size_t>(components[c].nodes);
    link += static_cast<size_t>(components[c].links);
  }
  // Copies component c's nodes, tree links and links (but its root link's
  // place, which mergeTrees() fills) from the lists at nodes, treeLinks and
  // links, where it starts at node fromNode and link fromLink, to its new
  // place, renumbered: node 0 stays the root, every other number and link
  // position moves with its component. Front to back, so that a component
  // may move to a place that overlaps its own, in front.
  auto copy = [&](size_t c, const int32_t* fromNodes, const int32_t* fromTreeLinks,
                  const wlink* fromLinks) {
    const component_span& s = components[c];
    const int32_t byNode = nodeTo[c] - nodeAt[c], byLink = linkTo[c] - linkAt[c];
    int32_t* toNodes = nodes.data() + nodeTo[c] - 1;
    int32_t* toTreeLinks = treeLinks.data() + nodeTo[c] - 1;
    for (int32_t i = 0; i < s.nodes; ++i) {
      toNodes[i] = fromNodes[i];
      toTreeLinks[i] = fromTreeLinks[i] + byLink;
    }
    wlink* toLinks = links.data() + linkTo[c];
    for (int32_t j = 1; j < s.links; ++j) {
      toLinks[j] = wlink(fromLinks[j].source + byNode, fromLinks[j].destination + byNode);
    }
  };
  // The components walked ahead from moved on (moved is below ahead: the
  // others keep their order) are set aside. Every other one goes towards
  // the front, by the components walked ahead that go behind it, so that
  // moved in walk order each lands where the ones before it have left; then
  // those set aside go into the gaps left. Only they take more memory.
  const auto n0 = static_cast<size_t>(nodeAt[moved] - 1),
             n1 = static_cast<size_t>(nodeAt[ahead] - 1);
  const auto l0 = static_cast<size_t>(linkAt[moved]), l1 = static_cast<size_t>(linkAt[ahead]);
  const std::vector<int32_t> asideNodes(nodes.begin() + static_cast<long>(n0),
                                        nodes.begin() + static_cast<long>(n1));
  const std::vector<int32_t> asideTreeLinks(treeLinks.begin() + static_cast<long>(n0),
                                            treeLinks.begin() + static_cast<long>(n1));
  const std::vector<wlink> asideLinks(links.begin() + static_cast<long>(l0),
                                      links.begin() + static_cast<long>(l1));
  const std::vector<component_span> asideSpans(components.begin() + static_cast<long>(moved),
                                               components.begin() + static_cast<long>(ahead));
  for (size_t c = ahead; c < count; ++c) {
    if (nodeTo[c] == nodeAt[c]) continue;  // behind the last one walked ahead
    const auto node = static_cast<size_t>(nodeAt[c] - 1);
    copy(c, nodes.data() + node, treeLinks.data() + node, links.data() + linkAt[c]);
  }
  for (size_t c = moved; c < ahead; ++c) {
    const auto node = static_cast<size_t>(nodeAt[c] - 1) - n0;
    copy(c, asideNodes.data() + node, asideTreeLinks.data() + node,
         asideLinks.data() + (static_cast<size_t>(linkAt[c]) - l0));
  }
  // The spans in their new order: the others move to the front as their
  // lists did.
  for (size_t k = moved; k < count; ++k) {
    const size_t c = order[k];
    components[k] = c < ahead ? asideSpans[c - moved] : components[c];
  }
}

void wtree::openComponent() {
  // The root is reached by its root link.
  treeLinks.push_back(static_cast<int32_t>(links.size()));
  links.emplace_back();
}

void wtree::closeComponent(size_t firstLink, int32_t depth, int64_t depthSum) {
  component_span s;
  s.nodes = static_cast<int32_t>(nodes.size()) + 1 - numNodes;
  s.links = static_cast<int32_t>(links.size() - firstLink);
  s.depth = depth;
  s.depthSum = depthSum;
  components.push_back(s);
  numNodes = static_cast<int32_t>(nodes.size()) + 1;
}
