// A reader of the page's data (src/write/page_varint.h) from bytes at the
// place `at`, which moves past what is read: varints of seven bits a byte,
// the low bits first and the high bit set on every byte but the last,
// their zigzag form, and runs of bytes. Values may pass 2^31, so varints
// are summed by multiplication, not put together by bit operations.
// The number whose zigzag form is v: 0, 1, 2, 3 ... as 0, -1, 1, -2 ...
export function from_zigzag(v) {
  return v % 2 === 0 ? v / 2 : -(v + 1) / 2;
}

export class data_reader {
  // damaged() makes the Error thrown where the bytes end too soon.
  constructor(bytes, at, damaged) {
    this.bytes = bytes;
    this.at = at;
    this.damaged = damaged;
  }

  unsigned() {
    const bytes = this.bytes;
    let b = bytes[this.at++];
    if (b === undefined) throw this.damaged();
    let v = b & 0x7f;
    for (let scale = 128; b & 0x80; scale *= 128) {
      b = bytes[this.at++];
      if (b === undefined) throw this.damaged();
      v += (b & 0x7f) * scale;
    }
    return v;
  }

  signed() {
    return from_zigzag(this.unsigned());
  }

  // The next length bytes, as a view of bytes.
  take(length) {
    if (this.at + length > this.bytes.length) throw this.damaged();
    this.at += length;
    return this.bytes.subarray(this.at - length, this.at);
  }
}
