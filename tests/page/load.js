// Loads page scripts (src/page/) the way the page's one <script> holds
// them, one after the other in one scope, and returns their top-level
// functions and constants by name.
//
// They run in a function of this realm rather than in a vm context: there
// every global is looked up through the context's interceptors, which made
// the layout ten times slower than in a browser.
"use strict";

const fs = require("node:fs");
const path = require("node:path");

const PAGE_DIR = path.join(__dirname, "..", "..", "src", "page");

function load_page(...files) {
  let source = "";
  const names = [];
  for (const f of files) {
    const text = fs.readFileSync(path.join(PAGE_DIR, f), "utf8");
    for (const m of text.matchAll(/^(?:async\s+)?function\s+(\w+)|^const\s+(\w+)/gm)) {
      names.push(m[1] ?? m[2]);
    }
    source += `${text}\n//# sourceURL=${f}\n`;
  }
  // eslint-disable-next-line no-new-func
  return new Function(`"use strict";\n${source}\nreturn {${names.join(", ")}};`)();
}

// A top-level constant of the loaded scripts.
function constant(loaded, name) {
  return loaded[name];
}

module.exports = {load_page, constant, PAGE_DIR};
