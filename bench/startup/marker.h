/* The page script that both programs of the start-up benchmark inject at document start (C and C++ alike).
 * It marks two moments on the console, which the web view writes to standard output:
 *   "relvo-first-script": the page's first script runs;
 *   "relvo-first-nav T": the first navigation link ("nav a") has a box and the frame that shows it has been
 *                        painted. T lists what the page saw on the way, as JSON pairs of a moment and its
 *                        time (the clock's milliseconds since the Unix epoch, so that measure.mjs can set
 *                        them against the exec): the files the page shell names (asked, loaded), its first
 *                        text (a loading screen), the link put into the document, the first paints.
 * The link is looked for in each frame's animation callback. WebKit paints nothing of a loading page until it
 * holds enough text or has loaded completely, so a link with a box may still be unseen: painted means the first
 * contentful paint has happened. When that paint came first (a loading screen), the link is painted with the
 * frame in which it got its box, and the mark is written by a task queued in that frame's callback, which runs
 * once the frame's rendering has ended. */
#ifndef RELVO_BENCH_STARTUP_MARKER_H
#define RELVO_BENCH_STARTUP_MARKER_H

#define RELVO_STARTUP_MARKER_SCRIPT                                                                               \
    "console.log('relvo-first-script');"                                                                          \
    "(() => {"                                                                                                    \
    "  const origin = performance.timeOrigin;"                                                                    \
    "  const now = () => Math.round((origin + performance.now()) * 10) / 10;"                                     \
    "  const at = (ms) => Math.round((origin + ms) * 10) / 10;"                                                    \
    "  const moments = [['first script', now()]];"                                                                \
    "  const once = new Set();"                                                                                   \
    "  const first = (name) => { if (!once.has(name)) { once.add(name); moments.push([name, now()]); } };"        \
    "  const file = (e) => (e.getAttribute('href') || e.getAttribute('src') || '').replace(/^.*\\//, '');"          \
    "  new MutationObserver((records) => {"                                                                       \
    "    for (const record of records) for (const node of record.addedNodes) {"                                   \
    "      if (node.nodeType !== 1) continue;"                                                                    \
    "      if (node.matches('link[href], script[src]')) {"                                                        \
    "        const name = file(node);"                                                                            \
    "        moments.push([name + ' asked', now()]);"                                                             \
    "        node.addEventListener('load', () => moments.push([name + ' loaded', now()]));"                       \
    "      }"                                                                                                     \
    "      if (node.closest('body') && !node.matches('script') && !node.querySelector('script') &&"               \
    "          node.textContent.trim()) first('first text in the body');"                                         \
    "      if (node.matches('nav a') || node.querySelector('nav a')) first('navigation link in the document');"  \
    "    }"                                                                                                       \
    "  }).observe(document, { childList: true, subtree: true });"                                                 \
    "  document.addEventListener('DOMContentLoaded', () => first('page shell parsed (DOMContentLoaded)'));"       \
    "  addEventListener('load', () => first('page loaded (load event)'));"                                        \
    "  const shown = () => { const a = document.querySelector('nav a');"                                          \
    "                        return !!a && a.getBoundingClientRect().width > 0; };"                               \
    "  let box = null, painted = null, done = false;"                                                             \
    "  const report = () => {"                                                                                    \
    "    done = true;"                                                                                            \
    "    const navigation = performance.getEntriesByType('navigation')[0];"                                        \
    "    if (navigation) moments.push(['page shell answered', at(navigation.responseEnd)]);"                      \
    "    moments.push(['page clock starts', at(0)], ['navigation link has a box', at(box)],"                      \
    "                 ['first contentful paint', at(painted)]);"                                                  \
    "    console.log('relvo-first-nav ' + JSON.stringify(moments));"                                              \
    "  };"                                                                                                        \
    "  const check = () => {"                                                                                     \
    "    if (done || box === null || painted === null) return;"                                                 \
    "    if (painted >= box) report();"                                                                           \
    "    else setTimeout(report, 0);"                                                                             \
    "  };"                                                                                                        \
    "  new PerformanceObserver((list) => {"                                                                       \
    "    const entry = list.getEntries().find((e) => e.name === 'first-contentful-paint');"                       \
    "    if (entry && painted === null) { painted = entry.startTime; check(); }"                                  \
    "  }).observe({ type: 'paint', buffered: true });"                                                            \
    "  const look = () => {"                                                                                      \
    "    if (box === null && shown()) { box = performance.now(); check(); }"                                      \
    "    if (box === null) requestAnimationFrame(look);"                                                          \
    "  };"                                                                                                        \
    "  requestAnimationFrame(look);"                                                                              \
    "})();"

#endif
