// The page's scripts as modules: each takes only what files before it in
// the page's order give, through its imports, and the page holds them
// joined as tests/page/modules.js joins them. Planted faults show that the
// check sees a name used before the file that gives it, and the others.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const {read_module, join_modules, check_order} = require("./modules.js");
const {PAGE_DIR} = require("./load.js");
const {SPANTREE, program_page} = require("./data.js");

// The browser's names the page uses, besides the language's own.
const BROWSER = ["window", "document", "performance", "requestAnimationFrame", "setTimeout",
                 "clearTimeout", "atob", "Blob", "Response", "URL", "TextDecoder",
                 "DecompressionStream", "ResizeObserver", "HTMLInputElement"];
const GLOBALS = new Set([...vm.runInNewContext("Object.getOwnPropertyNames(globalThis)"),
                         ...BROWSER]);

// The scripts in the page's order: the list tests/CMakeLists.txt hands
// over (CMakeLists.txt's SPANTREE_PAGE_SCRIPTS), else null.
const ORDER = process.env.SPANTREE_PAGE_SCRIPTS === undefined ? null
    : process.env.SPANTREE_PAGE_SCRIPTS.split("|").map((f) => path.basename(f));
const NO_ORDER = "SPANTREE_PAGE_SCRIPTS is not set (ctest sets it to the page's scripts)";

const read = (name) => read_module(name, fs.readFileSync(path.join(PAGE_DIR, name), "utf8"));

test("every page script is in the page's order once, and takes only what files before it give",
     (t) => {
       if (ORDER === null) return t.skip(NO_ORDER);
       const files = fs.readdirSync(PAGE_DIR).filter((f) => f.endsWith(".js")).sort();
       assert.deepStrictEqual([...ORDER].sort(), files);
       assert.deepStrictEqual(check_order(ORDER.map(read), GLOBALS), []);
     });

test("the page holds the scripts joined in that order, their imports and exports taken out",
     (t) => {
       if (ORDER === null) return t.skip(NO_ORDER);
       if (!SPANTREE) return t.skip("SPANTREE_BINARY is not set (ctest sets it to the program's path)");
       const page = program_page("a,b\n");
       assert.strictEqual(page.status, 0, page.stderr);
       const open = "<script>\n", at = page.html.lastIndexOf(open) + open.length;
       const script = page.html.slice(at, page.html.indexOf("</script>", at));
       const joined = join_modules(ORDER.map(read));
       assert.ok(script === joined, "the page's script differs from the modules joined");
       // one classic script: nothing of the modules' syntax is left
       assert.doesNotThrow(() => require("acorn").parse(script, {ecmaVersion: "latest"}));
     });

// Three small modules in order: a gives A and f, b takes them and gives g,
// c takes g.
const A = "// a\nexport const A = 1;\nexport function f() {\n  return A;\n}\n";
const B = '// b\nimport {A, f} from "./a.js";\n\nexport function g() {\n  return f() + A;\n}\n';
const C = '// c\nimport {g} from "./b.js";\n\nwindow.x = g();\n';

test("the check of an order fails on what a joined page would meet", () => {
  const cases = [
    // [what, files in order as [name, text], a problem expected (null: none)]
    ["the order given", [["a.js", A], ["b.js", B], ["c.js", C]], null],
    ["a file before the one it imports from", [["b.js", B], ["a.js", A], ["c.js", C]],
     /b\.js imports A from a\.js, a file after it/],
    ["a later file's name used without an import",
     [["a.js", A.replace("return A;", "return A + g();")], ["b.js", B], ["c.js", C]],
     /a\.js uses g of b\.js without importing it/],
    ["a later file's name imported",
     [["a.js", '// a\nimport {g} from "./b.js";\n' + A.slice(5).replace("return A;", "return g();")],
      ["b.js", B], ["c.js", C]],
     /a\.js imports g from b\.js, a file after it/],
    ["an earlier file's name used without an import",
     [["a.js", A], ["b.js", B], ["c.js", C.replace("g();", "g() + f();")]],
     /c\.js uses f of a\.js without importing it/],
    ["a name imported that is not exported",
     [["a.js", A.replace("export const A", "const A")], ["b.js", B], ["c.js", C]],
     /b\.js imports A from a\.js, which does not export it/],
    ["an import from no page script", [["a.js", A], ["b.js", B.replace("./a.js", "./z.js")]],
     /b\.js imports A from z\.js, no page script/],
    ["one name in two files", [["a.js", A], ["b.js", B + "const A2 = 0;\nexport const x = A2;\n"],
                               ["c.js", C + "const x = 2;\nwindow.y = x;\n"]],
     /c\.js and b\.js both declare x/],
    ["a name no file declares", [["a.js", A], ["b.js", B], ["c.js", C.replace("g()", "h()")]],
     /c\.js uses h, which no file declares/],
    ["a name used nowhere", [["a.js", A + "function spare() {\n  return 0;\n}\n"], ["b.js", B],
                             ["c.js", C]],
     /a\.js declares spare, unused/],
  ];
  for (const [what, files, expected] of cases) {
    const problems = check_order(files.map(([name, text]) => read_module(name, text)), GLOBALS);
    if (expected === null) {
      assert.deepStrictEqual(problems, [], what);
    } else {
      assert.ok(problems.some((p) => expected.test(p)), what + ": " + JSON.stringify(problems));
    }
  }
});

test("module syntax the embedding cannot take out is refused", () => {
  const cases = [
    ['import {A as B} from "./a.js";\n', /without renaming/],
    ['import * as a from "./a.js";\n', /without renaming/],
    ['import A from "./a.js";\n', /without renaming/],
    ['import {A} from "a.js";\n', /not a page script/],
    ['import {A} from "./a.js"\n', /ending in ';'/],
    ['const z = 0; import {A} from "./a.js";\n', /a statement of its own lines/],
    ["export default 1;\n", /only named declarations/],
    ["const A = 1;\nexport {A};\n", /before a declaration/],
    ['export {A} from "./a.js";\n', /before a declaration/],
    ["export let A = 1;\n", /a function or a const/],
  ];
  for (const [text, expected] of cases) {
    assert.throws(() => read_module("x.js", "// x\n" + text), expected, text);
  }
});

test("free names: what a file uses without declaring it, scope by scope", () => {
  const cases = [
    ["const a = 1;\nf(a);", ["f"]],
    ["function f(x, {y, z: [w] = d}, ...r) {\n  return x + y + w + r + e;\n}", ["d", "e"]],
    ["const f = (x = y) => x;\nf();", ["y"]],
    ["{\n  const a = 1;\n}\na;", ["a"]],  // a block's names stay in it
    ["if (1) {\n  var v = 1;\n}\nv;", []],  // a var is the function's
    ["function f() {\n  { var v; }\n  return v;\n}\nv;", ["v"]],
    ["for (let i = 0; i < n; ++i) i;\ni;", ["i", "n"]],
    ["for (const k of list) k;", ["list"]],
    ["try {\n  t();\n} catch (error) {\n  error;\n}\nerror;", ["t", "error"]],
    ["o.p.q;\n({p: 1, [k]: 2, m() {}});", ["o", "k"]],
    ["({a} = b);", ["a", "b"]],
    ["const o = {a};", ["a"]],
    ["loop: for (;;) {\n  break loop;\n}", []],
    ["const f = function g() {\n  return g(arguments);\n};\nf();", []],
    ["class K extends S {\n  m() {\n    return K + this.x;\n  }\n}", ["S"]],
    ["switch (s) {\n  case 1: {\n    const a = 1;\n  }\n  default: a;\n}", ["s", "a"]],
    ["const {x, ...rest} = y;\n`${x} ${rest} ${z}`;", ["y", "z"]],
  ];
  for (const [text, free] of cases) {
    assert.deepStrictEqual([...read_module("x.js", text).free].sort(), free.sort(), text);
  }
});
