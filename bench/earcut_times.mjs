// Times earcut@1.4.2 on the fixtures of tests/fixtures/earcut, as the yardstick for
// geomalg_bench's joinAndTriangulate (holes joined and the face cut, from the rings).
// earcut is not part of this repository; fetch it by hand and give its module:
//   cd /tmp && npm pack earcut@1.4.2 && tar xf earcut-1.4.2.tgz
//   node bench/earcut_times.mjs /tmp/package/src/earcut.js [fixture...]
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [modulePath, ...names] = process.argv.slice(2);
if (!modulePath) {
    console.error('usage: node bench/earcut_times.mjs PATH/TO/earcut.js [fixture...]');
    process.exit(2);
}
const earcut = createRequire(import.meta.url)(resolve(modulePath));
const fixtures = join(dirname(fileURLToPath(import.meta.url)), '..', 'tests', 'fixtures', 'earcut');

for (const name of names.length ? names : ['water', 'water-huge']) {
    const rings = JSON.parse(readFileSync(join(fixtures, name + '.json'), 'utf8'));
    // Warm up the JIT, then take the median of rounds of about 0.2 s each.
    for (let i = 0; i < 50; ++i) earcut(rings);
    const rounds = [];
    for (let r = 0; r < 9; ++r) {
        let calls = 0;
        const start = process.hrtime.bigint();
        let elapsed = 0n;
        while (elapsed < 200000000n) {
            earcut(rings);
            ++calls;
            elapsed = process.hrtime.bigint() - start;
        }
        rounds.push(Number(elapsed) / 1e6 / calls);
    }
    rounds.sort((a, b) => a - b);
    const triangles = earcut(rings).length / 3;
    console.log(`${name}: median ${rounds[4].toFixed(3)} ms per call (rounds ${rounds[0].toFixed(3)}..${rounds[8].toFixed(3)}), ${triangles} triangles`);
}
