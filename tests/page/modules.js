// The page's scripts as modules: each says what it takes (import {a, b}
// from "./file.js") and what it gives (export before a top-level function
// or const). Read here with acorn, a real parser: what a file declares,
// imports, exports and uses without declaring it (its free names, found by
// following its scopes); the checks of one order of files joined into the
// page's one <script>; and the joined text as cmake/embed_page.cmake makes
// it, to compare with what the program writes.
//
// The forms are few, so that the embedding can take them out line by line:
// an import is one statement of named specifiers from "./name.js" without
// renaming, at the start of a line; an export is "export " before a
// declaration, at the start of a line. Nothing else of the modules' syntax.
"use strict";

const acorn = require("acorn");

// The names that a pattern (a declaration's or a parameter's) binds.
function pattern_names(p, out = []) {
  if (p === null) return out;
  switch (p.type) {
    case "Identifier": out.push(p.name); break;
    case "ObjectPattern":
      for (const q of p.properties) pattern_names(q.type === "RestElement" ? q.argument : q.value, out);
      break;
    case "ArrayPattern": for (const q of p.elements) pattern_names(q, out); break;
    case "AssignmentPattern": pattern_names(p.left, out); break;
    case "RestElement": pattern_names(p.argument, out); break;
    default: throw new Error("a pattern of an unknown kind: " + p.type);
  }
  return out;
}

const is_function = (n) => n.type === "FunctionDeclaration" || n.type === "FunctionExpression" ||
    n.type === "ArrowFunctionExpression";

// The names a statement list declares for its block: let, const, class and
// (in strict code) function declarations.
function lexical_names(statements) {
  const out = [];
  for (let s of statements) {
    if (s.type === "ExportNamedDeclaration" && s.declaration) s = s.declaration;
    if (s.type === "VariableDeclaration" && s.kind !== "var") {
      for (const d of s.declarations) pattern_names(d.id, out);
    } else if ((s.type === "FunctionDeclaration" || s.type === "ClassDeclaration") && s.id) {
      out.push(s.id.name);
    }
  }
  return out;
}

// The var names of a function's body, nested blocks included, functions not.
function var_names(node, out = []) {
  if (node === null || typeof node !== "object") return out;
  if (Array.isArray(node)) {
    for (const n of node) var_names(n, out);
    return out;
  }
  if (is_function(node)) return out;
  if (node.type === "VariableDeclaration" && node.kind === "var") {
    for (const d of node.declarations) pattern_names(d.id, out);
  }
  for (const key of Object.keys(node)) {
    const v = node[key];
    if (v !== null && typeof v === "object" && key !== "loc") var_names(v, out);
  }
  return out;
}

// The names used in tree without being declared in it: walks every node
// with its chain of scopes and looks each reference up.
function free_names(program) {
  const free = new Set();
  const lookup = (scopes, name) => scopes.some((s) => s.has(name));
  const walk = (node, scopes) => {
    if (node === null || typeof node !== "object") return;
    if (Array.isArray(node)) {
      for (const n of node) walk(n, scopes);
      return;
    }
    switch (node.type) {
      case "Identifier":
        if (!lookup(scopes, node.name)) free.add(node.name);
        return;
      case "MemberExpression":
        walk(node.object, scopes);
        if (node.computed) walk(node.property, scopes);
        return;
      case "Property":
      case "PropertyDefinition":
      case "MethodDefinition":
        if (node.computed) walk(node.key, scopes);
        walk(node.value, scopes);
        return;
      case "LabeledStatement":
        walk(node.body, scopes);
        return;
      case "BreakStatement":
      case "ContinueStatement":
      case "MetaProperty":
        return;
      case "ImportDeclaration":
        return;
      case "ExportNamedDeclaration":
        walk(node.declaration, scopes);
        return;
      case "VariableDeclarator":
        walk_pattern(node.id, scopes);
        walk(node.init, scopes);
        return;
      case "FunctionDeclaration":
      case "FunctionExpression":
      case "ArrowFunctionExpression": {
        const own = new Set();
        if (node.type === "FunctionExpression" && node.id) own.add(node.id.name);
        for (const p of node.params) for (const name of pattern_names(p)) own.add(name);
        if (node.type !== "ArrowFunctionExpression") own.add("arguments");
        for (const name of var_names(node.body)) own.add(name);
        if (node.body.type === "BlockStatement") {
          for (const name of lexical_names(node.body.body)) own.add(name);
        }
        const inner = [...scopes, own];
        for (const p of node.params) walk_pattern(p, inner);
        if (node.body.type === "BlockStatement") walk(node.body.body, inner);
        else walk(node.body, inner);
        return;
      }
      case "ClassDeclaration":
      case "ClassExpression": {
        const own = new Set(node.id ? [node.id.name] : []);
        walk(node.superClass, scopes);
        walk(node.body, [...scopes, own]);
        return;
      }
      case "BlockStatement":
      case "StaticBlock":
        walk(node.body, [...scopes, new Set(lexical_names(node.body))]);
        return;
      case "SwitchStatement": {
        walk(node.discriminant, scopes);
        const own = new Set(lexical_names(node.cases.flatMap((c) => c.consequent)));
        walk(node.cases, [...scopes, own]);
        return;
      }
      case "ForStatement":
      case "ForInStatement":
      case "ForOfStatement": {
        const head = node.type === "ForStatement" ? node.init : node.left;
        const own = new Set(head !== null && head.type === "VariableDeclaration" &&
                            head.kind !== "var" ? lexical_names([head]) : []);
        const inner = [...scopes, own];
        for (const key of ["init", "test", "update", "left", "right", "body"]) {
          if (key in node) walk(node[key], inner);
        }
        return;
      }
      case "CatchClause": {
        const inner = [...scopes, new Set(pattern_names(node.param))];
        walk_pattern(node.param, inner);
        walk(node.body, inner);
        return;
      }
      default:
        for (const key of Object.keys(node)) {
          if (key === "type" || key === "start" || key === "end" || key === "loc") continue;
          walk(node[key], scopes);
        }
    }
  };
  // a pattern's names are declared; its defaults and computed keys are uses
  const walk_pattern = (p, scopes) => {
    if (p === null) return;
    switch (p.type) {
      case "Identifier": return;
      case "ObjectPattern":
        for (const q of p.properties) {
          if (q.type === "RestElement") {
            walk_pattern(q.argument, scopes);
          } else {
            if (q.computed) walk(q.key, scopes);
            walk_pattern(q.value, scopes);
          }
        }
        return;
      case "ArrayPattern": for (const q of p.elements) walk_pattern(q, scopes); return;
      case "AssignmentPattern": walk_pattern(p.left, scopes); walk(p.right, scopes); return;
      case "RestElement": walk_pattern(p.argument, scopes); return;
      default: walk(p, scopes);  // an assignment's target, as in for (x of ...)
    }
  };
  const top = new Set([...lexical_names(program.body), ...var_names(program.body)]);
  for (const s of program.body) {
    if (s.type !== "ImportDeclaration") continue;
    for (const sp of s.specifiers) top.add(sp.local.name);
  }
  walk(program.body, [top]);
  return free;
}

// One page script, name its file's name and text its text: what it
// imports ({names, from, start, end} each), exports and declares at its
// top level, its free names, and the places of its module syntax.
// Throws a SyntaxError for a form the embedding cannot take out.
function read_module(name, text) {
  const ast = acorn.parse(text, {ecmaVersion: "latest", sourceType: "module"});
  const fail = (node, what) => {
    const {line} = acorn.getLineInfo(text, node.start);
    throw new SyntaxError(`${name}:${line}: ${what}`);
  };
  const at_line_start = (node) => node.start === 0 || text[node.start - 1] === "\n";
  const imports = [], exports = [], exportAt = [];
  for (const s of ast.body) {
    if (s.type === "ImportDeclaration") {
      if (!at_line_start(s) || text[s.end - 1] !== ";" || text[s.end] !== "\n") {
        fail(s, "an import is a statement of its own lines, ending in ';'");
      }
      const from = s.source.value;
      if (!/^\.\/[a-z_]+\.js$/.test(from)) fail(s, `an import from "${from}", not a page script`);
      const names = [];
      for (const sp of s.specifiers) {
        if (sp.type !== "ImportSpecifier" || sp.imported.name !== sp.local.name) {
          fail(s, "an import names what it takes, without renaming it");
        }
        names.push(sp.local.name);
      }
      imports.push({names, from: from.slice(2), start: s.start, end: s.end + 1});
    } else if (s.type === "ExportNamedDeclaration") {
      if (s.declaration === null || s.source !== null || !at_line_start(s)) {
        fail(s, "an export is 'export ' before a declaration, at the start of a line");
      }
      if (s.declaration.type === "VariableDeclaration" && s.declaration.kind !== "const") {
        fail(s, "an export is a function or a const: what a file gives does not change");
      }
      exports.push(...lexical_names([s.declaration]));
      exportAt.push(s.start);
    } else if (s.type === "ExportDefaultDeclaration" || s.type === "ExportAllDeclaration") {
      fail(s, "a page script exports only named declarations");
    }
  }
  const declared = [...lexical_names(ast.body), ...var_names(ast.body)];
  return {name, text, ast, imports, exports, exportAt, declared, free: free_names(ast)};
}

// The text of a module as one part of a script: its imports taken out,
// and "export " before its declarations.
function strip_module(m) {
  const cuts = [...m.imports.map((i) => [i.start, i.end]),
                ...m.exportAt.map((at) => [at, at + "export ".length])];
  cuts.sort((a, b) => a[0] - b[0]);
  let out = "", at = 0;
  for (const [from, to] of cuts) {
    out += m.text.slice(at, from);
    at = to;
  }
  return out + m.text.slice(at);
}

// The page's script as embed_page.cmake joins modules (read_module's, in
// order): "use strict" once, then each stripped, a line feed after each.
function join_modules(modules) {
  return '"use strict";\n' + modules.map((m) => strip_module(m) + "\n").join("");
}

// What is wrong with joining modules in their order into one scope, as a
// list of sentences (empty: nothing):
//   - a file imports from a file that is not before it, or a name that
//     file does not export;
//   - a file uses a name another file declares without importing it;
//   - two files declare one name (one scope holds them all);
//   - a name a file uses is declared by no file and is not one of
//     globals (the browser's: a typo, or an import forgotten);
//   - a top-level name of the page is used nowhere in it (the tests' own
//     code belongs in tests/).
function check_order(modules, globals) {
  const problems = [];
  const owner = new Map();
  for (const m of modules) {
    for (const name of m.declared) {
      if (owner.has(name)) {
        problems.push(`${m.name} and ${owner.get(name).name} both declare ${name}`);
      } else {
        owner.set(name, m);
      }
    }
  }
  const seen = new Map();
  const used = new Set();
  for (const m of modules) {
    const imported = new Set();
    for (const i of m.imports) {
      const from = seen.get(i.from);
      for (const name of i.names) {
        imported.add(name);
        used.add(name);
        if (from === undefined) {
          const where = modules.some((n) => n.name === i.from) ? "a file after it" : "no page script";
          problems.push(`${m.name} imports ${name} from ${i.from}, ${where}`);
        } else if (!from.exports.includes(name)) {
          problems.push(`${m.name} imports ${name} from ${i.from}, which does not export it`);
        }
      }
    }
    for (const name of m.free) {
      used.add(name);
      const o = owner.get(name);
      if (o !== undefined && o !== m) {
        problems.push(`${m.name} uses ${name} of ${o.name} without importing it`);
      } else if (o === undefined && !globals.has(name)) {
        problems.push(`${m.name} uses ${name}, which no file declares and the browser lacks`);
      }
    }
    seen.set(m.name, m);
  }
  for (const m of modules) {
    // used in its own file: referenced anywhere but where it is declared
    const own = own_uses(m);
    for (const name of m.declared) {
      if (!used.has(name) && !own.has(name)) problems.push(`${m.name} declares ${name}, unused`);
    }
  }
  return problems;
}

// The top-level names of m that m itself refers to somewhere other than
// where it declares them.
function own_uses(m) {
  const out = new Set();
  const top = new Set(m.declared);
  const inner = {...m.ast, body: m.ast.body.map((s) => {
    const d = s.type === "ExportNamedDeclaration" ? s.declaration : s;
    if (d.type === "FunctionDeclaration") return {...d, type: "FunctionExpression", id: null};
    if (d.type === "VariableDeclaration") {
      return {type: "ExpressionStatement", expression: {type: "SequenceExpression",
              expressions: d.declarations.map((x) => x.init).filter((x) => x !== null)}};
    }
    return d;
  })};
  for (const name of free_names(inner)) if (top.has(name)) out.add(name);
  return out;
}

module.exports = {read_module, strip_module, join_modules, check_order};
