#!/bin/sh
# The graph file in the real Walrus visualiser, from its sources in
# ../shared/walrus beside the project (skipped, saying so, where they are
# missing).
#
#   walrus_test.sh build SOURCE_DIR DIR
#     builds Walrus into DIR/walrus with the sources' build.sh, and the
#     driver (WalrusDriver.java) against it into DIR/driver; each again only
#     when its sources changed since.
#   walrus_test.sh check SOURCE_DIR DIR SPANTREE GEN INPUT [OPTION...]
#     writes the graph file of INPUT (example: examples/network.csv;
#     attributes: the same with a column of each value type, int, double,
#     bool and string, some cells empty, for --link-attr 3 to 6, and a node
#     table of a string, an int, a double and a bool column, some cells
#     empty, given as --nodes;
#     powerlaw-100k: bench's generator, 100,000 links) with the OPTIONs and
#     opens it in Walrus on an X display of its own (open_in_walrus.sh), set
#     up as the README tells a user: the colour menus on RGB with the file's
#     colours, Node Label on its names; with several spanning trees, each
#     chosen in turn in the Spanning Tree menu. Checks that it loads and renders
#     without a Java exception, that Walrus counts the file's nodes and
#     links, that the drawing is there in the file's colours (or Walrus's
#     own), that a middle click on a node shows one of the input's names,
#     and that every tree is listed by its name and, chosen, puts a node
#     whose depth differs between the trees at its depth in that tree, in
#     more than one place.
#     The attributes input with names and one tree, besides: that the Node
#     Label menu lists every attribute, the links' and the nodes'; that with
#     the node table's ticked, a middle click on each node that a click can
#     pick shows the values of its row (or the types' defaults where it has
#     none), nodes where the table's bool is true and false among them; and
#     that once Node Color -> Selection Attribute is that bool, the same
#     clicks still show the nodes where it is true and no longer those where
#     it is false; and that once the link menus' Selection Attribute is the
#     link column's bool, the links Walrus leaves visible are those whose
#     input line has true.
#
# Exit status 0 passed, 1 failed, 77 skipped.
set -eu
mode=$1 src=$2 dir=$3
shared=$src/../shared/walrus
driver=$src/tests/walrus/WalrusDriver.java
if [ ! -x "$shared/build.sh" ]; then
  echo "skipped: the Walrus sources are missing ($shared, ../shared/walrus beside the project)"
  exit 77
fi
fail() {
  echo "FAILED: $*"
  exit 1
}
# The JVMs of the build keep their performance data in memory, not in /tmp.
java_options="-XX:-UsePerfData"

if [ "$mode" = build ]; then
  "$src/tools/deps" default-jdk-headless libjava3d-java libjava3d-jni libvecmath-java make
  # stale DIR STAMP: whether STAMP is missing or does not hold the checksum
  # of what is in DIR now (which it gets).
  stale() {
    sum=$(cd "$1" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum | sha256sum)
    [ "$(cat "$2" 2>/dev/null)" != "$sum" ]
  }
  if stale "$shared" "$dir/walrus.built"; then
    rm -f "$dir/walrus.built" "$dir/driver.built" "$dir/walrus/classpath"
    JAVA_TOOL_OPTIONS=$java_options "$shared/build.sh" "$dir/walrus" 2>&1 |
      grep -v '^Picked up JAVA_TOOL_OPTIONS' || true
    [ -f "$dir/walrus/classpath" ] || fail "Walrus did not build (see $dir/walrus/*.log)"
    echo "$sum" >"$dir/walrus.built"
  fi
  if stale "$(dirname "$driver")" "$dir/driver.built"; then
    rm -rf "$dir/driver" "$dir/driver.built"
    mkdir -p "$dir/driver"
    javac -J"$java_options" -Xlint:all -Werror -cp "$(cat "$dir/walrus/classpath")" \
      -d "$dir/driver" "$driver" || fail "the driver did not compile"
    echo "$sum" >"$dir/driver.built"
  fi
  echo "Walrus and its driver are built in $dir"
  exit 0
fi

spantree=$4 gen=$5 input=$6
shift 6
"$src/tools/deps" default-jdk-headless libjava3d-java libjava3d-jni libvecmath-java xvfb \
  libgl1-mesa-dri
[ -f "$dir/driver.built" ] || fail "Walrus is not built in $dir (the walrus_build test builds it)"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM HUP

case $input in
  example) cp "$src/examples/network.csv" "$tmp/links.csv" ;;
  attributes)
    awk -F, '/^[^#]/ && NF >= 2 {
      n++
      printf "%s,%s,%s,%s,%s,%s\n", $1, $2, n % 5 ? n - 7 : "", n % 3 ? int(n / 4) ".25" : "",
        n % 2 ? "true" : "False", n % 4 ? "note \"" n "\" | x" : ""
    }' "$src/examples/network.csv" >"$tmp/links.csv"
    # And a node table of the names first on a link: a string (one with a
    # quote and a backslash), an int, a double and a bool (true for the
    # core and edge switches, in mixed case), a cell of each empty.
    awk -F, 'BEGIN { print "name,site,rack,load,core" }
      /^[^#]/ && NF >= 2 && !seen[$1]++ {
        n++
        split($1, p, "-")
        core = p[1] == "core" || p[1] == "edge" ? (n % 2 ? "true" : "True") : (n % 2 ? "false" : "FALSE")
        printf "%s,%s,%s,%s,%s\n", $1, n == 2 ? p[2] " \"b\" \\ x" : n == 7 ? "" : p[2],
          n % 5 ? n - 9 : "", n % 4 ? (n - 8) / 4 : "", n == 11 ? "" : core
      }' "$src/examples/network.csv" >"$tmp/nodes.csv"
    set -- "$@" --nodes "$tmp/nodes.csv"
    ;;
  powerlaw-100k) "$gen" powerlaw 100000 1 >"$tmp/links.csv" ;;
  *) fail "unknown input $input" ;;
esac
graph=$tmp/links.graph
"$spantree" "$@" -o "$graph" "$tmp/links.csv" || fail "spantree $* failed"

# What the file says: its counts, its attributes, its colours.
num() { sed -n "s/^\t@$1=\([0-9]*\);$/\1/p" "$graph"; }
nodes=$(num numNodes)
links=$(num numLinks)
tree=$(awk '/@name=\$tree_link;/ { t = 1 } t && /@value=T;/ { n++ } t && /^\t\t}/ { t = 0 }
            END { print n + 0 }' "$graph")
has() { grep -q "^[[:space:]]*@name=\$$1;" "$graph"; }
set --
if has color; then
  # Walrus lists the attribute as "color"; the driver checks that it is
  # there and ticks it in each of the three colour menus.
  awk '/@name=\$color;/ { c = 1 } c && /@value=/ { sub(/.*@value=/, ""); sub(/;.*/, ""); print }
       c && /^\t\t}/ { c = 0 }' "$graph" | sort -u >"$tmp/colors"
  set -- --rgb color
else
  # Walrus's own colours: yellow nodes, green tree links, grey non-tree links.
  printf '16776960\n2004505\n11711154\n' >"$tmp/colors"
fi
if has name; then set -- "$@" --label name --pick; fi
values=
if [ "$input" = attributes ] && has name && ! has tree_link_2; then
  values=yes
  set -- "$@" --label site --label rack --label load --label core --select core --select-links flag
fi
# With several spanning trees: their names in the file's order, and every
# node's depth in each, read from the links and each tree's link flags
# ($tree_link, then $tree_link_2, ...); the node asked about is the first
# whose depth is not the same in every tree.
qualifiers=$(sed -n 's/^\t\t\t@type=\$spanning_tree;$/q/p; s/^\t\t\t@name=\$\(.*\);$/\1/p' "$graph" |
  awk '$0 == "q" { q = 1; next } q { printf "%s%s", sep, $0; sep = " "; q = 0 }')
if [ "$(echo "$qualifiers" | wc -w)" -gt 1 ]; then
  awk '/^\t@links=\[/ { l = 1; next }
       l && /@source=/ { s = $0; sub(/.*@source=/, "", s); sub(/;.*/, "", s)
                         d = $0; sub(/.*@destination=/, "", d); sub(/;.*/, "", d)
                         src[n] = s; dst[n++] = d }
       l && /^\t\];/ { l = 0 }
       /^\t\t\t@name=\$tree_link(_[0-9]+)?;$/ { t++; a = 1; next }
       a && /@value=T;/ { i = $0; sub(/.*@id=/, "", i); sub(/;.*/, "", i); up[t, dst[i]] = src[i] }
       a && /^\t\t}/ { a = 0 }
       /^\t@numNodes=/ { nodes = $0; gsub(/[^0-9]/, "", nodes); nodes += 0 }
       END {
         for (v = 1; v < nodes; v++) {
           line = v
           for (k = 1; k <= t; k++) {
             depth = 0
             for (u = v; u != 0 && depth <= nodes; u = up[k, u]) depth++
             line = line " " depth
           }
           print line
         }
       }' "$graph" >"$tmp/depths"
  node=$(awk '{ for (k = 3; k <= NF; k++) if ($k != $2) { print $1; exit } }' "$tmp/depths")
  [ -n "$node" ] || fail "no node has different depths in the file's trees"
  set -- "$@" --trees "$node"
fi

log=$tmp/walrus.log
if ! sh "$src/tests/walrus/open_in_walrus.sh" "$dir" "$graph" "$tmp/shot.png" "$log" \
  --no-axes --colors "$tmp/colors" "$@" >"$tmp/report"; then
  cat "$tmp/report"
  [ ! -f "$log" ] || tail -40 "$log"
  fail "the driver did not get through (its report and the end of Walrus's log above)"
fi
cat "$tmp/report"

grep -q '^Finished handleOpenFileRequest()$' "$log" || fail "the file did not load"
grep -q '^Rendering started\.$' "$log" || fail "the rendering did not start"
if grep -n 'Exception\|Error' "$log" >"$tmp/exceptions"; then
  head -20 "$tmp/exceptions"
  fail "Walrus reported an exception"
fi
# Each tree chosen logs its counts again; the first lines are those of the
# tree drawn first (every tree has as many tree links).
logged() { sed -n "s/^$1 = \([0-9]*\)$/\1/p" "$log" | head -1; }
walrus_nodes=$(logged numNodes)
walrus_tree=$(logged numTreeLinks)
walrus_nontree=$(logged numNontreeLinks)
echo "file: $nodes nodes, $links links, $tree tree links;" \
  "Walrus: $walrus_nodes nodes, $walrus_tree tree and $walrus_nontree non-tree links"
[ "$walrus_nodes" = "$nodes" ] || fail "Walrus counts $walrus_nodes nodes, the file $nodes"
[ "$walrus_tree" = "$tree" ] || fail "Walrus counts $walrus_tree tree links, the file $tree"
[ $((walrus_tree + walrus_nontree)) = "$links" ] ||
  fail "Walrus counts $((walrus_tree + walrus_nontree)) links, the file $links"

# pixels DRAWN MATCHED SEEN COLOURS: something is drawn, nine in ten of its
# pixels are (shaded) colours of the file, and at least half of those
# colours are seen.
set -- $(sed -n 's/^pixels //p' "$tmp/report")
[ $# = 4 ] || fail "no pixel report"
[ "$1" -ge 100 ] || fail "only $1 pixels drawn"
[ $(($2 * 10)) -ge $(($1 * 9)) ] || fail "only $2 of $1 drawn pixels have the expected colours"
[ $(($3 * 2)) -ge "$4" ] || fail "only $3 of the $4 expected colours seen"

if [ -n "${node:-}" ]; then
  # Walrus lists every tree by its name, sorted (H3GraphLoader sorts them),
  # and each one chosen lays the graph out again with the node at its depth
  # in that tree.
  listed=$(sed -n 's/^tree \([^ ]*\) .*/\1/p' "$tmp/report" | tr '\n' ' ' | sed 's/ $//')
  sorted=$(echo "$qualifiers" | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  [ "$listed" = "$sorted" ] || fail "Walrus lists the trees '$listed', the file '$sorted'"
  k=1
  for name in $qualifiers; do
    k=$((k + 1))
    want=$(awk -v v="$node" -v k="$k" '$1 == v { print $k }' "$tmp/depths")
    got=$(sed -n "s/^tree $name depth \([0-9]*\) .*/\1/p" "$tmp/report")
    [ "$got" = "$want" ] || fail "node $node is at depth '$got' of $name in Walrus, $want in the file"
  done
  places=$(sed -n 's/^tree [^ ]* depth [0-9]* at //p' "$tmp/report" | sort -u | wc -l)
  [ "$places" -gt 1 ] || fail "node $node stays in one place in every tree"
fi
if has name; then
  picked=$(sed -n 's/^picked \(.*  \)\{0,1\}name: "\([^"]*\)".*$/\2/p' "$tmp/report")
  [ -n "$picked" ] || fail "no name shown for the picked node"
  tr ',' '\n' <"$tmp/links.csv" | grep -qxF "$picked" ||
    fail "the picked node's name '$picked' is not in the input"
fi
if [ -n "$values" ]; then
  for a in name site rack load core hops weight flag note; do
    grep -qxF "label $a" "$tmp/report" || fail "the Node Label menu has no $a"
  done
  # Each pick against what the status bar shows for the table's row of the
  # name it shows (the ticked attributes in the menu's order), or for none:
  # the types' defaults. The root, added by spantree, has no name. Before
  # the selection every click picks the node at its pixel, at least half of
  # the file's nodes in all (the rest lie behind others); after it, the same
  # node where core is true, and nothing or another node where core is true
  # where it is false.
  sed -n 's/^\(before\|after\) \([0-9]* [0-9]*\) /\1 \2|/p' "$tmp/report" >"$tmp/picks"
  awk -F, -v nodes="$nodes" '
    function shown(name, site, rack, load, core) {
      return "core: " (tolower(core) == "true" ? "T" : "F") "  load: " (load == "" ? "0.0" : load) \
        "  name: " name "  rack: " (rack == "" ? "0" : rack) "  site: \"" site "\""
    }
    FILENAME == ARGV[1] { if (FNR > 1) row["\"" $1 "\""] = shown("\"" $1 "\"", $2, $3, $4, $5); next }
    FILENAME == ARGV[2] { input["\"" $1 "\""]; input["\"" $2 "\""]; next }
    {
      bar = index($0, "|"); when = substr($0, 1, index($0, " ") - 1)
      at = substr($0, length(when) + 2, bar - length(when) - 2); text = substr($0, bar + 1)
      if (when == "before") before[at] = text; else after[at] = text
      if (text == "") next
      name = text; sub(/.*  name: /, "", name); sub(/  rack: .*/, "", name)
      if (name != "<<unavailable>>" && !(name in input)) {
        print "a click at " at " shows a name not in the input: " text; bad = 1; next
      }
      want = name in row ? row[name] : shown(name, "", "", "", "")
      if (text != want) { print "node " name " shows: " text "\n  for its row: " want; bad = 1 }
      if (when == "before") { seen[substr(text, 1, 7)]; seen[name in row ? "a row" : "no row"] }
      else if (text !~ /^core: T /) { print "a click at " at " picks " name " where core selects"; bad = 1 }
    }
    END {
      for (at in before) n++
      if (n * 2 < nodes) { print "only " n " of the " nodes " nodes picked"; bad = 1 }
      for (at in before) {
        if (before[at] == "") { print "a click at " at ", a node'"'"'s pixel, showed nothing"; bad = 1 }
        else if (before[at] ~ /^core: T / && after[at] != before[at]) {
          print "a click at " at " shows \"" after[at] "\" once core selects, \"" before[at] "\" before"
          bad = 1
        } else if (before[at] ~ /^core: F / && after[at] == before[at]) {
          print "a click at " at " still picks a node where core is false: " before[at]; bad = 1
        }
      }
      split("core: T|core: F|a row|no row", need, "|")
      for (i in need) if (!(need[i] in seen)) { print "no node picked with " need[i]; bad = 1 }
      exit bad
    }' "$tmp/nodes.csv" "$tmp/links.csv" "$tmp/picks" || fail "Walrus shows wrong values (above)"

  # Every input line is a link, self-loops and repeats too, its flag true
  # on the odd lines; between two names, in either direction, as many links
  # are visible as lines with true. The links that hang each component from
  # the root have no value, so the default, false.
  awk '/@name=\$name;/ { a = 1 } a && /@value=/ { i = $0; sub(/.*@id=/, "", i); sub(/;.*/, "", i)
       v = $0; sub(/.*@value="/, "", v); sub(/"; }.*/, "", v); print i "," v } a && /^\t\t}/ { a = 0 }' \
    "$graph" >"$tmp/names"
  sed -n 's/^link \([0-9]*\) \([0-9]*\) \(shown\|hidden\)$/\1,\2,\3/p' "$tmp/report" >"$tmp/links"
  awk -F, '
    function pair(a, b) { return a < b ? a " and " b : b " and " a }
    FILENAME == ARGV[1] { name[$1] = $2; next }
    FILENAME == ARGV[2] { k = pair($1, $2); lines[k]++; want[k] += FNR % 2; next }
    $1 == 0 || $2 == 0 {
      if ($3 != "hidden") { print "a link from the root is shown"; bad = 1 }
      next
    }
    { k = pair(name[$1], name[$2]); links[k]++; got[k] += $3 == "shown" }
    END {
      for (k in lines) {
        if (links[k] != lines[k]) { print lines[k] " lines join " k ", Walrus has " links[k] + 0 " links"; bad = 1 }
        else if (got[k] != want[k]) { print "Walrus shows " got[k] + 0 " links between " k ", not " want[k]; bad = 1 }
      }
      for (k in links) if (!(k in lines)) { print "Walrus has a link between " k ", the input none"; bad = 1 }
      exit bad
    }' "$tmp/names" "$tmp/links.csv" "$tmp/links" || fail "Walrus selects the wrong links by flag (above)"
fi
echo "passed"
