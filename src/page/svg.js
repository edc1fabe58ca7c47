// A stand-in for the canvas's 2D context that writes SVG: the painting
// functions (paint.js, labels.js) draw onto it as onto the canvas, and it
// keeps what they drew as SVG elements, so that the picture saved as SVG
// is the one on the screen, names included. It knows the calls those
// functions make: paths of lines, arcs and rectangles, filled or stroked,
// rectangles filled, and text filled or stroked (a stroke and then a fill
// of one text, the page's halo, become one element).

// Numbers in the SVG: two decimals are a hundredth of a CSS pixel.
function svg_number(v) {
  return String(Math.round(v * 100) / 100);
}

// Text for an attribute or an element: the markup characters as character
// references, and any character XML cannot hold (controls, lone
// surrogates) as U+FFFD.
function svg_text(text) {
  return String(text)
      .replace(/[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD\u{10000}-\u{10FFFF}]/gu, "\uFFFD")
      .replace(/[&<>"]/g, (c) => "&#" + c.charCodeAt(0) + ";");
}

// A colour of the canvas (#rrggbb or rgba(r, g, b, a)) as an SVG paint and
// an opacity, with alpha (the context's globalAlpha) folded in.
function svg_paint(color, alpha) {
  const m = /^rgba\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*\)$/.exec(color);
  if (m === null) return {paint: color, opacity: alpha};
  return {paint: `rgb(${m[1]},${m[2]},${m[3]})`, opacity: alpha * Number(m[4])};
}

// A context of width x height CSS pixels; measure(font, text) gives a
// text's width as the canvas would draw it; namespace is SVG's. toString()
// is the SVG document.
export function create_svg_context(width, height, measure, namespace) {
  const elements = [];
  let d = "";  // the path
  let x0 = 0, y0 = 0, current = false;  // the path's current point, if any
  const c = {
    fillStyle: "#000000",
    strokeStyle: "#000000",
    lineWidth: 1,
    globalAlpha: 1,
    font: "10px sans-serif",
    textAlign: "start",
    textBaseline: "alphabetic",
  };
  const to = (x, y) => {
    d += (current ? "L" : "M") + svg_number(x) + " " + svg_number(y);
    [x0, y0, current] = [x, y, true];
  };
  const fillAttributes = () => {
    const {paint, opacity} = svg_paint(c.fillStyle, c.globalAlpha);
    return `fill="${svg_text(paint)}"` +
        (opacity < 1 ? ` fill-opacity="${svg_number(opacity)}"` : "");
  };
  const strokeAttributes = () => {
    const {paint, opacity} = svg_paint(c.strokeStyle, c.globalAlpha);
    return `stroke="${svg_text(paint)}" stroke-width="${svg_number(c.lineWidth)}"` +
        (opacity < 1 ? ` stroke-opacity="${svg_number(opacity)}"` : "");
  };
  const textAttributes = (x, y) => {
    const anchor = {center: "middle", right: "end", end: "end"}[c.textAlign] || "start";
    const baseline = {middle: "central", top: "text-before-edge", hanging: "hanging",
                      bottom: "text-after-edge"}[c.textBaseline] || "auto";
    return `x="${svg_number(x)}" y="${svg_number(y)}" style="font: ${svg_text(c.font)}" ` +
        `text-anchor="${anchor}" dominant-baseline="${baseline}"`;
  };
  Object.assign(c, {
    setTransform() {},
    clearRect() {},
    fillRect(x, y, w, h) {
      elements.push(`<rect x="${svg_number(x)}" y="${svg_number(y)}" width="${svg_number(w)}" ` +
                    `height="${svg_number(h)}" ${fillAttributes()}/>`);
    },
    beginPath() {
      d = "";
      current = false;
    },
    moveTo(x, y) {
      current = false;
      to(x, y);
    },
    lineTo(x, y) {
      to(x, y);
    },
    // As the canvas's: a line from the current point to the arc's start,
    // then the arc from angle a0 to a1, clockwise on the screen unless
    // anticlockwise; a whole turn or more is the whole circle.
    arc(x, y, r, a0, a1, anticlockwise = false) {
      const sx = x + r * Math.cos(a0), sy = y + r * Math.sin(a0);
      if (!current || Math.abs(sx - x0) + Math.abs(sy - y0) > 1e-6) to(sx, sy);
      const turn = 2 * Math.PI;
      let sweep = anticlockwise ? a0 - a1 : a1 - a0;
      if (sweep >= turn) {
        sweep = turn;
      } else {
        sweep %= turn;
        if (sweep < 0) sweep += turn;
      }
      if (sweep === 0) return;
      const flag = anticlockwise ? 0 : 1;
      const sign = anticlockwise ? -1 : 1;
      // a whole circle in two halves: an arc cannot end where it starts
      const pieces = sweep === turn ? [a0 + sign * Math.PI, a0 + sign * turn] : [a0 + sign * sweep];
      let from = a0;
      for (const end of pieces) {
        const ex = x + r * Math.cos(end), ey = y + r * Math.sin(end);
        const large = Math.abs(end - from) > Math.PI ? 1 : 0;
        d += `A${svg_number(r)} ${svg_number(r)} 0 ${large} ${flag} ${svg_number(ex)} ` +
            svg_number(ey);
        [x0, y0, from] = [ex, ey, end];
      }
    },
    rect(x, y, w, h) {
      d += `M${svg_number(x)} ${svg_number(y)}h${svg_number(w)}v${svg_number(h)}` +
          `h${svg_number(-w)}Z`;
      [x0, y0, current] = [x, y, true];
    },
    fill() {
      if (d !== "") elements.push(`<path d="${d}" ${fillAttributes()}/>`);
    },
    stroke() {
      if (d !== "") elements.push(`<path d="${d}" fill="none" ${strokeAttributes()}/>`);
    },
    measureText(text) {
      return {width: measure(c.font, text)};
    },
    strokeText(text, x, y) {
      elements.push({text, x, y, head: textAttributes(x, y), stroke: strokeAttributes()});
    },
    fillText(text, x, y) {
      const last = elements[elements.length - 1];
      const halo = typeof last === "object" && last.text === text && last.x === x && last.y === y;
      const stroke = halo ? ` ${last.stroke} stroke-linejoin="round" paint-order="stroke"` : "";
      const element = `<text ${textAttributes(x, y)} ${fillAttributes()}${stroke}>` +
          `${svg_text(text)}</text>`;
      if (halo) {
        elements[elements.length - 1] = element;
      } else {
        elements.push(element);
      }
    },
    toString() {
      const body = elements.map((e) => (typeof e === "object"
          ? `<text ${e.head} fill="none" ${e.stroke} stroke-linejoin="round">` +
            `${svg_text(e.text)}</text>`
          : e));
      return `<?xml version="1.0" encoding="UTF-8"?>\n` +
          `<svg xmlns="${svg_text(namespace)}" width="${svg_number(width)}" ` +
          `height="${svg_number(height)}" viewBox="0 0 ${svg_number(width)} ` +
          `${svg_number(height)}">\n${body.join("\n")}\n</svg>\n`;
    },
  });
  return c;
}
