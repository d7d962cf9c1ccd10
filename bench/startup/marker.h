/* The page script that both programs of the start-up benchmark inject at document start (C and C++ alike).
 * It marks two moments on the console, which the web view writes to standard output:
 *   "relvo-first-script": the page's first script runs;
 *   "relvo-first-nav T":  the frame that shows the first navigation link ("nav a") has been painted. T lists, as
 *                         JSON pairs of a moment and its time (the clock's milliseconds since the Unix epoch, so
 *                         that measure.mjs can set them against the exec), what the page saw on the way: the
 *                         files the page shell names (asked, loaded), its first text (a loading screen), the link
 *                         put into the document, the first contentful paint, the link painted.
 * WebKit paints nothing of a loading page until it holds enough text or has loaded completely. So the link is
 * painted with the page's first contentful paint when it was in the document by then; when that paint came first
 * (a loading screen), with the next frame after it was put there: the mark is then taken in a task queued by that
 * frame's animation callback, which runs once the frame has been rendered. */
#ifndef RELVO_BENCH_STARTUP_MARKER_H
#define RELVO_BENCH_STARTUP_MARKER_H

#define RELVO_STARTUP_MARKER_SCRIPT                                                                               \
    "console.log('relvo-first-script');"                                                                          \
    "(() => {"                                                                                                    \
    "  const origin = performance.timeOrigin;"                                                                    \
    "  const now = () => Math.round((origin + performance.now()) * 10) / 10;"                                     \
    "  const at = (ms) => Math.round((origin + ms) * 10) / 10;"                                                   \
    "  const moments = [['first script', now()]];"                                                                \
    "  const once = new Set();"                                                                                   \
    "  const first = (name) => { if (!once.has(name)) { once.add(name); moments.push([name, now()]); } };"        \
    "  const file = (e) => (e.getAttribute('href') || e.getAttribute('src') || '').replace(/^.*\\//, '');"        \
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
    "      if (node.matches('nav a') || node.querySelector('nav a')) linkInserted();"                             \
    "    }"                                                                                                       \
    "  }).observe(document, { childList: true, subtree: true });"                                                 \
    "  document.addEventListener('DOMContentLoaded', () => first('page shell parsed (DOMContentLoaded)'));"       \
    "  addEventListener('load', () => first('page loaded (load event)'));"                                        \
    "  let inserted = null, painted = null, done = false;"                                                        \
    "  const report = (paint) => {"                                                                               \
    "    if (done) return;"                                                                                       \
    "    done = true;"                                                                                            \
    "    const navigation = performance.getEntriesByType('navigation')[0];"                                       \
    "    if (navigation) moments.push(['page shell answered', at(navigation.responseEnd)]);"                      \
    "    moments.push(['page clock starts', at(0)], ['first contentful paint', at(painted)],"                     \
    "                 ['navigation link painted', at(paint)]);"                                                   \
    "    console.log('relvo-first-nav ' + JSON.stringify(moments));"                                              \
    "  };"                                                                                                        \
    "  const afterNextFrame = () => requestAnimationFrame(() => setTimeout(() => report(performance.now()), 0));" \
    "  const linkInserted = () => {"                                                                              \
    "    if (inserted !== null) return;"                                                                          \
    "    inserted = performance.now();"                                                                           \
    "    first('navigation link in the document');"                                                               \
    "    if (painted !== null) afterNextFrame();"                                                                 \
    "  };"                                                                                                        \
    "  new PerformanceObserver((list) => {"                                                                       \
    "    const entry = list.getEntries().find((e) => e.name === 'first-contentful-paint');"                       \
    "    if (!entry || painted !== null) return;"                                                                 \
    "    painted = entry.startTime;"                                                                              \
    "    if (inserted !== null && inserted <= painted) report(painted);"                                          \
    "  }).observe({ type: 'paint', buffered: true });"                                                            \
    "})();"

#endif
