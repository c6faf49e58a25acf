// The peer of bench/serve_bench.sh: bwip-js's own request handler in one
// Node process, as its documentation sets it up. Listens on 127.0.0.1 at
// the port given (0: any free one) and prints "port N" once it listens.
'use strict';
const http = require('http');
const bwipjs = require('bwip-js');

const server = http.createServer((req, res) => {
    if (!req.url.startsWith('/?bcid=')) {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        res.end('unknown request\n');
        return;
    }
    bwipjs.request(req, res);
});
server.listen(Number(process.argv[2] || 0), '127.0.0.1', () => {
    console.log(`port ${server.address().port}`);
});
process.on('SIGTERM', () => server.close(() => process.exit(0)));
