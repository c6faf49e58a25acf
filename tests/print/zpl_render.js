// Renders ZPL jobs with zpl-renderer-js, an independent ZPL renderer, into
// PBM pictures for the read-back tests.
//
//   node zpl_render.js DOTS_PER_MM JOB.zpl...
//
// Each job is rendered at its own ^PW x ^LL size (the renderer cuts off
// whatever lies beyond the size it is given) and written beside it as
// JOB.zpl.pbm, one pixel a printer dot. Exit status 1 on any failure.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

// zpl-renderer-js wants the Web Crypto API as a global, which Node has from
// version 19 on; Node 18 (Debian 12's) has it only as node:crypto's webcrypto.
globalThis.crypto ??= require('node:crypto').webcrypto;

// The renderer's PNG (8-bit, grey or colour) as dark/light dots.
function pngToDots(png) {
    if (png.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
    let width = 0, height = 0, channels = 0;
    const idat = [];
    for (let at = 8; at < png.length;) {
        const length = png.readUInt32BE(at);
        const type = png.toString('latin1', at + 4, at + 8);
        const data = png.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            const depth = data[8], colour = data[9];
            channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colour];
            if (depth !== 8 || !channels || data[12] !== 0)
                throw new Error(`PNG of depth ${depth}, colour type ${colour}, interlace ${data[12]}`);
        } else if (type === 'IDAT') {
            idat.push(data);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? rows[y * stride + i - channels] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
            const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
            let v = line[i];
            if (filter === 1) v += a;
            else if (filter === 2) v += b;
            else if (filter === 3) v += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            } else if (filter !== 0) throw new Error(`PNG filter ${filter}`);
            rows[y * stride + i] = v & 0xff;
        }
    }
    const bytes = (width + 7) >> 3;
    const bits = Buffer.alloc(bytes * height);
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x)
            if (rows[y * stride + x * channels] < 128) bits[y * bytes + (x >> 3)] |= 0x80 >> (x & 7);
    return Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`, 'latin1'), bits]);
}

async function main() {
    const [dotsPerMm, ...jobs] = process.argv.slice(2).map(String);
    const dpmm = Number(dotsPerMm);
    if (!(dpmm > 0) || jobs.length === 0) throw new Error('usage: zpl_render.js DOTS_PER_MM JOB.zpl...');
    const { api } = await require('zpl-renderer-js').ready;
    for (const job of jobs) {
        const zpl = fs.readFileSync(job, 'latin1');
        const width = /\^PW(\d+)/.exec(zpl), length = /\^LL(\d+)/.exec(zpl);
        if (!width || !length) throw new Error(`${job}: no ^PW or ^LL`);
        const png = await api.zplToBase64Async(zpl, Number(width[1]) / dpmm, Number(length[1]) / dpmm, dpmm);
        fs.writeFileSync(`${job}.pbm`, pngToDots(Buffer.from(png, 'base64')));
    }
}

main().catch((e) => {
    console.error(`zpl_render.js: ${e.message}`);
    process.exit(1);
});
