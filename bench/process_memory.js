// The memory the page benchmarks report: a browser's resident memory,
// summed over the process and all its descendants (Linux /proc).
"use strict";

const fs = require("node:fs");

// The resident memory of process pid and its descendants, in bytes.
function tree_rss(pid) {
  const children = new Map();
  const rss = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const ppid = Number(fields[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
      rss.set(Number(entry), Number(fields[21]) * 4096);
    } catch (error) {
      // the process ended while we looked
    }
  }
  let total = 0;
  for (const todo = [pid]; todo.length > 0;) {
    const p = todo.pop();
    total += rss.get(p) || 0;
    todo.push(...(children.get(p) || []));
  }
  return total;
}

module.exports = {tree_rss};
