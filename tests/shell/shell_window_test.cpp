/*
 * Builds one ShellWindow per test. SetUp wires it to three things: a TestAssets table of
 * Brotli-compressed pages, the fixture's handle() as the only command handler, and a link opener
 * that only records URIs. Events reach the page through the EventPump that both the window's parts
 * and the ShellAppHandle hold, so emit calls from any thread land in the same pump. SetUp blocks
 * until the start page has loaded. Each test then drives the page with call(), whose answer is a
 * compact JSON text of the form {"ok":...} or {"rejected":...}. Tests that navigate count finished
 * loads through loads_finished_ before reading the page.
 */
#include "shell/shell_window.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "json/writer.hpp"
#include "shell/shell_app_handle.hpp"

#include "display_keyboard.hpp"
#include "web_view_driver.hpp"

// The real window and web view under a virtual display: pages served from an in-memory asset table, calls
// through window.__shell, events from worker threads, link clicks, navigation rules and the window's size.
namespace relvo::shell {
namespace {

using namespace std::chrono_literals;
using test_support::eval_async;
using test_support::PATIENCE;
using test_support::press_display_key;
using test_support::spin_until;

// One page before compression: its lookup path, with a leading slash, and its uncompressed text.
struct Page {
    std::string path;
    std::string text;
};

// The pages of the fixture, compressed as the embedder would do it.
class TestAssets {
public:
    // The pages are sorted by path first, so paths_, data_, sizes_ and entries_ all share one
    // ascending order.
    explicit TestAssets(std::vector<Page> pages) {
        std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.path < b.path; });
        for (const Page& page : pages) {
            paths_.push_back(page.path);
            // Starts from Brotli's worst-case bound for this input, plus 16 bytes of slack. The
            // compressor then lowers size to the bytes it wrote, and the resize below trims the
            // buffer to that.
            std::size_t size = BrotliEncoderMaxCompressedSize(page.text.size()) + 16;
            std::vector<std::uint8_t> out(size);
            // Compresses at quality 5 with the default window in generic mode.
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, page.text.size(),
                                  reinterpret_cast<const std::uint8_t*>(page.text.data()), &size, out.data());
            out.resize(size);
            data_.push_back(std::move(out));
            // Each entry keeps the original text length beside its compressed bytes.
            sizes_.push_back(page.text.size());
        }
        // Entries are built in a second pass, once all three vectors are complete, pairing index i
        // of each.
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            entries_.push_back({paths_[i], data_[i], sizes_[i]});
        }
        // The table is built only after entries_ is complete, and it is kept as a member beside
        // the vectors it was built from.
        table_ = AssetTable(entries_);
    }
    // SetUp stores this table's address in the context, so a TestAssets must outlive any window
    // that uses it.
    const AssetTable& table() const { return table_; }

private:
    // The paths, compressed bytes and original sizes, kept as members in sorted order, with
    // entries_ built from them.
    std::vector<std::string> paths_;
    std::vector<std::vector<std::uint8_t>> data_;
    std::vector<std::size_t> sizes_;
    std::vector<Asset> entries_;
    AssetTable table_;
};

// The start page, titled "start". It loads a module script through a relative path. Each link id
// pairs a target (_blank or none) with a scheme, so the link test can click a link by its id.
const char* const INDEX_PAGE = R"(<!doctype html><html><head><meta charset="utf-8"><title>start</title>
<script type="module" src="./_app/start.js"></script></head><body>
<a id="blank-web" target="_blank" href="https://relvo.example/docs">docs</a>
<a id="plain-web" href="https://relvo.example/plain">plain</a>
<a id="plain-mail" href="mailto:help@relvo.example">mail</a>
<a id="blank-tel" target="_blank" href="tel:+49301234">tel</a>
<a id="blank-file" target="_blank" href="file:///etc/passwd">file</a>
<a id="plain-inner" href="./channels">inner</a>
</body></html>)";

class ShellWindowTest : public ::testing::Test {
protected:
    // Runs once for the suite. Without a display, gtk_init_check fails and every test stops here.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

    void SetUp() override {
        context_.package = {"Relvo Config", "1.0.0", "com.relvo.config.test", "test"};
        context_.window = {"main", "index.html", "Relvo Config", 1280, 800, 1280, 800};
        // A 32×32 image at four bytes per pixel, every byte 0x80. The size test expects the window
        // icon to be 32 wide and to have alpha.
        static const std::vector<std::uint8_t> ICON(32 * 32 * 4, 0x80);
        context_.icon = {32, 32, ICON};
        // The context holds the table by address. assets_ is declared before window_, so it is
        // destroyed after the window, which keeps the pointer valid for the window's whole life.
        context_.assets = &assets_.table();

        // events_ and dialogs_ are shared between the app handle and ShellParts, so an emit
        // through app_ goes into the same pump the window was given.
        events_ = std::make_shared<EventPump>();
        dialogs_ = std::make_shared<FileDialogs>(FileDialogPlugin{});
        app_ = std::make_shared<ShellAppHandle>(events_, dialogs_, std::filesystem::path(temp_dir()));
        // Records each URI instead of opening it and reports success. It writes under mutex_, and
        // opened() reads under the same lock.
        LinkOpenerPlugin opener;
        opener.open = [this](const std::string& uri) {
            std::lock_guard lock(mutex_);
            opened_.push_back(uri);
            return true;
        };
        // Every invocation goes to handle(). Its return value says whether a handler took the
        // name, and a false return ends in the "Command <name> not found" rejection seen by the
        // page.
        ShellParts parts{[this](Invocation invocation) { return handle(std::move(invocation)); },
                         std::make_shared<StateRegistry>(),
                         app_,
                         events_,
                         dialogs_,
                         opener,
                         temp_dir() + "/webview",
                         temp_dir() + "/cache"};
        window_ = std::make_unique<ShellWindow>(context_, ShellOptions{}, std::move(parts));
        // Counts finished loads, so a test can note the count, start a navigation and spin until
        // it grows. The unary plus turns the captureless lambda into a plain function pointer for
        // G_CALLBACK.
        g_signal_connect(window_->view(), "load-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                             if (event == WEBKIT_LOAD_FINISHED) {
                                 ++static_cast<ShellWindowTest*>(self)->loads_finished_;
                             }
                         }),
                         this);
        window_->show_and_load();
        ASSERT_TRUE(spin_until([&] { return loads_finished_ > 0; }, PATIENCE)) << "the start page did not load";
    }

    // Creates one directory per process on first use. mkdtemp replaces the XXXXXX in place, which
    // is why the pattern is a writable char array and not a literal pointer.
    static std::string temp_dir() {
        static const std::string dir = [] {
            char pattern[] = "/tmp/relvo-shell-test-XXXXXX";
            return std::string(mkdtemp(pattern));
        }();
        return dir;
    }

    // Stands in for the app's handlers. It records every name it is given, answers the known ones
    // through the responder, and returns false for any other name.
    bool handle(Invocation invocation) {
        calls_.push_back(invocation.command);
        const std::string& name = invocation.command;
        if (name == "echo") {
            invocation.responder->resolve(R"({"zeta":1,"alpha":[true,null],"mid":"\u00e4"})");
        } else if (name == "args") {
            invocation.responder->resolve(json::to_compact(invocation.args));
        } else if (name == "fail") {
            invocation.responder->reject(R"({"code":"internal","message":"m","values":{"detail":"d"}})");
        } else if (name == "fail_text") {
            invocation.responder->reject(R"("invalid args `port` for command `connect`: x")");
        } else if (name == "later") {
            // The detached thread holds the responder and answers after 50 ms, long after handle()
            // has returned true. The page's promise therefore stays pending meanwhile.
            std::thread([responder = invocation.responder] {
                std::this_thread::sleep_for(50ms);
                responder->resolve(R"("done")");
            }).detach();
        } else if (name == "emit_then_answer") {
            // Emits and then resolves from the same worker thread.
            // AnEventEmittedBeforeTheAnswerArrivesFirst checks that the page receives them in that
            // order.
            std::thread([responder = invocation.responder, app = invocation.app] {
                app->emit("test://before", "1");
                responder->resolve("null");
            }).detach();
        } else if (name == "drop") {
            // The responder goes away unanswered.
        } else {
            return false;
        }
        return true;
    }

    // Runs body in the page as an async function and returns its outcome as compact JSON text.
    std::string call(const std::string& body) { return eval_async(window_->view(), body); }

    // Returns a copy taken under the lock, so the caller reads a snapshot while the opener may
    // still append.
    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }

    TestAssets assets_{{{"/index.html", INDEX_PAGE},
                        {"/_app/start.js", "window.moduleLoaded = true;"},
                        {"/channels.html", "<!doctype html><title>channels</title>"},
                        {"/docs/index.html", "<!doctype html><title>docs</title>"}}};
    AppContext context_;
    std::shared_ptr<EventPump> events_;
    std::shared_ptr<FileDialogs> dialogs_;
    std::shared_ptr<ShellAppHandle> app_;
    std::unique_ptr<ShellWindow> window_;
    // Bumped by the load-changed handler on each finished load; only read and compared on the test
    // thread.
    int loads_finished_ = 0;
    // Names in call order, appended only by handle().
    std::vector<std::string> calls_;
    std::mutex mutex_;
    std::vector<std::string> opened_;
};

// A case with a null expected value only checks that the call was rejected, not the text of the
// rejection.
TEST_F(ShellWindowTest, AnswersCallsWithTheirExactJsonAndRejectsUnchanged) {
    const struct {
        const char* body;
        const char* expected;
    } cases[] = {
        // Key order survives: the answer travels as text.
        {"return Object.keys(await __shell.invoke('echo', {})).join()", R"({"ok":"zeta,alpha,mid"})"},
        {"return await __shell.invoke('echo')", R"({"ok":{"zeta":1,"alpha":[true,null],"mid":"ä"}})"},
        {"return await __shell.invoke('args', {port: '/dev/pts/3', n: 1.5, list: [1, 'x']})",
         R"({"ok":{"list":[1,"x"],"n":1.5,"port":"/dev/pts/3"}})"},
        {"return await __shell.invoke('fail', {})",
         R"({"rejected":{"code":"internal","message":"m","values":{"detail":"d"}}})"},
        {"return await __shell.invoke('fail_text', {})",
         R"({"rejected":"invalid args `port` for command `connect`: x"})"},
        {"return await __shell.invoke('later', {})", R"({"ok":"done"})"},
        {"return await __shell.invoke('nope', {})", R"({"rejected":"Command nope not found"})"},
        {"return await __shell.invoke('drop', {})", R"({"rejected":"the command ended without an answer"})"},
        {"const a = {}; a.self = a; return await __shell.invoke('args', a)",
         nullptr},  // not JSON: rejected in the page
    };
    for (const auto& c : cases) {
        const std::string answer = call(c.body);
        if (c.expected != nullptr) {
            EXPECT_EQ(answer, c.expected) << c.body;
        } else {
            EXPECT_TRUE(answer.starts_with(R"({"rejected":)")) << answer;
        }
    }
    // The third case calls args once. The self-referencing object in the last case must never
    // reach handle().
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "args"), 1) << "a call that cannot be sent reaches nobody";
}

// The page assigns over window.__shell and its invoke; both must survive as functions on a frozen
// object.
TEST_F(ShellWindowTest, TheBridgeCannotBeReplacedByThePage) {
    EXPECT_EQ(call("window.__shell = null; __shell.invoke = null;"
                   "return [Object.isFrozen(__shell), typeof __shell.invoke, typeof __shell.listen]"),
              R"({"ok":[true,"function","function"]})");
}

TEST_F(ShellWindowTest, DeliversEventsFromWorkerThreadsInOrder) {
    ASSERT_EQ(call("window.got = []; window.stop = await __shell.listen('test://tick', (p) => got.push(p));"
                   "window.other = []; await __shell.listen('test://other', (p) => other.push(p)); return true"),
              R"({"ok":true})");
    // 4 threads × 250 ticks gives the 1000 events waited for below. The broken tick at i == 100 is
    // an extra event and must not be counted.
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < PER_THREAD; ++i) {
                // The payload is JSON text {"t":thread,"i":index}, which the page order check
                // reads back.
                app_->emit("test://tick", "{\"t\":" + std::to_string(t) + ",\"i\":" + std::to_string(i) + "}");
                if (i == 100) {
                    app_->emit("test://nobody", "{}");     // no listener: dropped in the page
                    app_->emit("test://tick", "{broken");  // not JSON: only this event is lost
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    ASSERT_TRUE(spin_until([&] { return call("return got.length") == R"({"ok":1000})"; }, PATIENCE))
        << call("return got.length");
    // Each thread's events arrive in the order it sent them.
    EXPECT_EQ(call("const next = [0, 0, 0, 0]; for (const p of got) { if (p.i !== next[p.t]++) return 'out of order'; }"
                   "return next.join()"),
              R"({"ok":"250,250,250,250"})");

    // After unlisten nothing more arrives for that handler; a later event of another name proves delivery ran.
    call("stop(); return true");
    // Sent after stop(), so it must never reach got.
    app_->emit("test://tick", "{\"t\":9,\"i\":9}");
    // The other listener is still registered. Once this event arrives, the tick emitted just
    // before it has been handled as well.
    app_->emit("test://other", "\"barrier\"");
    ASSERT_TRUE(spin_until([&] { return call("return other.length") == R"({"ok":1})"; }, PATIENCE));
    // Still 1000: the tick sent after stop() was not delivered.
    EXPECT_EQ(call("return got.length"), R"({"ok":1000})");
}

TEST_F(ShellWindowTest, AnEventEmittedBeforeTheAnswerArrivesFirst) {
    EXPECT_EQ(call("let seen = false; await __shell.listen('test://before', () => { seen = true; });"
                   "await __shell.invoke('emit_then_answer', {}); return seen"),
              R"({"ok":true})");
}

TEST_F(ShellWindowTest, ServesEmbeddedFilesWithTheFourTries) {
    EXPECT_EQ(call("return window.moduleLoaded === true"), R"({"ok":true})") << "a module script needs its type";
    // Per the cases, channels maps to channels.html, the %63 escape decodes to c before lookup,
    // docs maps to docs/index.html, and an unknown path or the root both give the start page.
    const struct {
        const char* uri;
        const char* title;
    } cases[] = {
        {"relvo://app/channels", "channels"},
        {"relvo://app/%63hannels", "channels"},
        {"relvo://app/docs", "docs"},
        {"relvo://app/no/such/page", "start"},
        {"relvo://app/", "start"},
    };
    // Each case waits for a new finished load before reading the title, so the title belongs to
    // the page just loaded.
    for (const auto& c : cases) {
        const int before = loads_finished_;
        webkit_web_view_load_uri(window_->view(), c.uri);
        ASSERT_TRUE(spin_until([&] { return loads_finished_ > before; }, PATIENCE)) << c.uri;
        EXPECT_EQ(call("return document.title"), std::string(R"({"ok":")") + c.title + "\"}") << c.uri;
    }
}

// The start page shown at a nested path asks for its script under the wrong folder: that is not found (a
// status the page can see), never answered with the page itself.
TEST_F(ShellWindowTest, AnswersFilesUnderAWrongFolderWithNotFound) {
    const int before = loads_finished_;
    webkit_web_view_load_uri(window_->view(), "relvo://app/no/such/page");
    ASSERT_TRUE(spin_until([&] { return loads_finished_ > before; }, PATIENCE));
    EXPECT_EQ(call("return document.title"), R"({"ok":"start"})");
    // g_strdup_printf fills %s with a quoted URI. The body is classed as html if it contains '<',
    // as text if it is non-empty, and otherwise as empty.
    const char* const fetch_status =
        "const r = await fetch(%s); const body = await r.text();"
        "return [r.status, body.includes('<') ? 'html' : body.length ? 'text' : 'empty']";
    const struct {
        const char* uri;
        const char* expected;
    } cases[] = {
        {"'relvo://app/no/such/_app/start.js'", R"({"ok":[404,"empty"]})"},
        {"'./_app/start.js'", R"({"ok":[404,"empty"]})"},
        {"'relvo://app/favicon.png'", R"({"ok":[404,"empty"]})"},
        {"'relvo://app/_app/start.js'", R"({"ok":[200,"text"]})"},
    };
    for (const auto& c : cases) {
        gchar* body = g_strdup_printf(fetch_status, c.uri);
        EXPECT_EQ(call(body), c.expected) << c.uri;
        g_free(body);
    }
    // At the nested path, the page's relative script resolved under /no/such/ and got 404, so the
    // module never ran.
    EXPECT_EQ(call("return window.moduleLoaded === true"), R"({"ok":false})");
}

TEST_F(ShellWindowTest, OpensOutsideLinksOnlyByTheRules) {
    // In these cases, a _blank link opens on a plain left click but not with meta, alt or the
    // middle button. A plain link opens only with ctrl or shift. A file: address and an inner page
    // are never handed to the opener.
    const struct {
        const char* link;
        const char* modifiers;  // MouseEvent options
        const char* opened;     // nullptr: nothing is opened
    } cases[] = {
        {"blank-web", "button: 0", "https://relvo.example/docs"},
        {"blank-web", "button: 0, metaKey: true", nullptr},
        {"blank-web", "button: 0, altKey: true", nullptr},
        {"blank-web", "button: 1", nullptr},
        {"plain-web", "button: 0", nullptr},
        {"plain-web", "button: 0, ctrlKey: true", "https://relvo.example/plain"},
        {"plain-web", "button: 0, shiftKey: true", "https://relvo.example/plain"},
        {"plain-mail", "button: 0, ctrlKey: true", "mailto:help@relvo.example"},
        {"blank-tel", "button: 0", "tel:+49301234"},
        {"blank-file", "button: 0", nullptr},
        {"plain-inner", "button: 0, ctrlKey: true", nullptr},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex_);
            // Cleared under the lock so each case sees only its own opens.
            opened_.clear();
        }
        const std::string click = std::string("document.getElementById('") + c.link +
                                  "').dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, " +
                                  c.modifiers + "}));";
        // A call after the click: the page's messages reach the shell in order, so when it is answered an
        // open request of the click has arrived too.
        call(click + "return await __shell.invoke('echo', {})");
        const auto seen = opened();
        if (c.opened != nullptr) {
            ASSERT_EQ(seen.size(), 1u) << c.link << " " << c.modifiers;
            EXPECT_EQ(seen[0], c.opened);
        } else {
            EXPECT_TRUE(seen.empty()) << c.link << " " << c.modifiers << " opened " << seen.front();
        }
        // Whatever the click did, the view must still be on the start page.
        EXPECT_STREQ(webkit_web_view_get_uri(window_->view()), "relvo://app/") << "the view left the app";
    }
}

TEST_F(ShellWindowTest, NeverNavigatesOutsideTheApp) {
    const auto count_windows = [] {
        GList* toplevels = gtk_window_list_toplevels();
        const guint count = g_list_length(toplevels);
        g_list_free(toplevels);
        return count;
    };
    // Counted first, so that an extra toplevel window from window.open shows up as a difference
    // below.
    const guint windows_before = count_windows();
    // Three attempts to leave the app follow: a top-level navigation, a data: iframe and
    // window.open.
    call("location.href = 'https://relvo.example/away'; return true");
    call(
        "const frame = document.createElement('iframe'); frame.id = 'f';"
        "frame.src = 'data:text/html,<p>outside</p>'; document.body.append(frame); return true");
    call("window.open('https://relvo.example/popup'); return true");
    // With a predicate that is never true, this just runs the main loop for 500 ms, giving the
    // refused loads time to take effect.
    spin_until([] { return false; }, 500ms);
    EXPECT_STREQ(webkit_web_view_get_uri(window_->view()), "relvo://app/");
    // The refused frame stays an empty document of the app's own origin.
    EXPECT_EQ(call("const d = document.getElementById('f').contentDocument; return d && d.location.href"),
              R"({"ok":"about:blank"})");
    EXPECT_EQ(count_windows(), windows_before) << "a second window opened";
}

// The page's alert, confirm and prompt come up as dialogs of the window, titled as the window, and the page gets
// the answer of the key or button the user pressed.
TEST_F(ShellWindowTest, ShowsThePagesScriptDialogsAsDialogsOfTheWindow) {
    // Returns the last mapped GtkDialog among the toplevels, or null once none is showing.
    const auto open_dialog = []() -> GtkDialog* {
        GList* toplevels = gtk_window_list_toplevels();
        GtkDialog* found = nullptr;
        for (GList* item = toplevels; item != nullptr; item = item->next) {
            if (GTK_IS_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
                found = GTK_DIALOG(item->data);
            }
        }
        g_list_free(toplevels);
        return found;
    };
    // Walks the content area depth-first, collecting the text of visible labels and never
    // descending into buttons. The case expects exactly one text, the message.
    const auto label_texts = [](GtkDialog* dialog) {
        std::vector<std::string> texts;
        std::vector<GtkWidget*> pending{gtk_dialog_get_content_area(dialog)};
        while (!pending.empty()) {
            GtkWidget* widget = pending.back();
            pending.pop_back();
            if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) {
                texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
            } else if (GTK_IS_CONTAINER(widget) && !GTK_IS_BUTTON(widget)) {
                GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
                for (GList* child = children; child != nullptr; child = child->next) {
                    pending.push_back(GTK_WIDGET(child->data));
                }
                g_list_free(children);
            }
        }
        return texts;
    };
    // Searches only the direct children of the content area. The last entry found is returned, or
    // null when there is none.
    const auto entry_of = [](GtkDialog* dialog) -> GtkEntry* {
        GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(dialog)));
        GtkEntry* entry = nullptr;
        for (GList* child = children; child != nullptr; child = child->next) {
            if (GTK_IS_ENTRY(child->data)) {
                entry = GTK_ENTRY(child->data);
            }
        }
        g_list_free(children);
        return entry;
    };
    enum class Answer { key_return, key_escape, click_ok, click_cancel };
    // Indexed by the value of Answer, so its order must match the enum's.
    constexpr const char* ANSWER_NAMES[] = {"Return", "Escape", "a click on OK", "a click on Cancel"};
    const struct {
        const char* call;
        const char* message;
        bool has_cancel;
        const char* default_text;  // the prompt's entry as it opens; nullptr: no entry
        const char* typed;         // replaces the entry's text before the answer; nullptr: left as it is
        Answer answer;
        const char* result;  // [typeof answer, answer]
    } cases[] = {
        {"alert('Saved.')", "Saved.", false, nullptr, nullptr, Answer::key_return, R"(["undefined",null])"},
        {"alert('Saved.')", "Saved.", false, nullptr, nullptr, Answer::key_escape, R"(["undefined",null])"},
        {"confirm('Delete saved configuration \"Line A\"?')", "Delete saved configuration \"Line A\"?", true, nullptr,
         nullptr, Answer::key_return, R"(["boolean",true])"},
        {"confirm('Delete?')", "Delete?", true, nullptr, nullptr, Answer::key_escape, R"(["boolean",false])"},
        {"confirm('Delete?')", "Delete?", true, nullptr, nullptr, Answer::click_ok, R"(["boolean",true])"},
        {"confirm('Delete?')", "Delete?", true, nullptr, nullptr, Answer::click_cancel, R"(["boolean",false])"},
        {"prompt('Configuration name:', 'Line A')", "Configuration name:", true, "Line A", nullptr, Answer::key_return,
         R"(["string","Line A"])"},
        {"prompt('Configuration name:')", "Configuration name:", true, "", "Presse 2 ä", Answer::key_return,
         R"(["string","Presse 2 ä"])"},
        {"prompt('Configuration name:', '')", "Configuration name:", true, "", nullptr, Answer::click_ok,
         R"(["string",""])"},
        {"prompt('Configuration name:', 'Line A')", "Configuration name:", true, "Line A", "Other", Answer::key_escape,
         R"(["object",null])"},
        {"prompt('Configuration name:', 'Line A')", "Configuration name:", true, "Line A", nullptr,
         Answer::click_cancel, R"(["object",null])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " answered with " + ANSWER_NAMES[static_cast<int>(c.answer)]);
        // Not waited for: the dialog holds the page's script until it is answered.
        const std::string script =
            std::string("{ window.answer = undefined; const a = ") + c.call + "; window.answer = [typeof a, a]; }";
        webkit_web_view_evaluate_javascript(window_->view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
        GtkDialog* dialog = nullptr;
        // dialog is assigned inside the predicate, so after the wait it holds the dialog that was
        // found.
        ASSERT_TRUE(spin_until([&] { return (dialog = open_dialog()) != nullptr; }, PATIENCE)) << "no dialog window";
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Relvo Config");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), window_->window());
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
        EXPECT_EQ(label_texts(dialog), std::vector<std::string>{c.message});
        GtkWidget* ok = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK);
        GtkWidget* cancel = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CANCEL);
        ASSERT_NE(ok, nullptr);
        // Compared against GTK's own translations of the stock labels, so the check holds in any
        // locale.
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(ok)), g_dgettext("gtk30", "_OK"));
        EXPECT_EQ(cancel != nullptr, c.has_cancel);
        if (cancel != nullptr) {
            EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(cancel)), g_dgettext("gtk30", "_Cancel"));
        }
        GtkEntry* entry = entry_of(dialog);
        ASSERT_EQ(entry != nullptr, c.default_text != nullptr);
        if (entry != nullptr) {
            EXPECT_STREQ(gtk_entry_get_text(entry), c.default_text);
            if (c.typed != nullptr) {
                gtk_entry_set_text(entry, c.typed);
            }
        }
        // The keys are the display's, as the user's would be: they reach the dialog only if it took the keyboard.
        ASSERT_TRUE(spin_until([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(dialog)); }, PATIENCE))
            << "the dialog did not take the keyboard";
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
        // Focus starts in the entry for a prompt and otherwise on OK, which is why Return
        // confirms.
        EXPECT_EQ(focus, entry != nullptr ? GTK_WIDGET(entry) : ok);
        switch (c.answer) {
        case Answer::key_return: press_display_key("Return"); break;
        case Answer::key_escape: press_display_key("Escape"); break;
        case Answer::click_ok: gtk_button_clicked(GTK_BUTTON(ok)); break;
        case Answer::click_cancel: gtk_button_clicked(GTK_BUTTON(cancel)); break;
        }
        // The dialog must be gone before the answer is read, so the next case cannot find it
        // again.
        ASSERT_TRUE(spin_until([&] { return open_dialog() == nullptr; }, PATIENCE)) << "the dialog stayed open";
        std::string answer;
        ASSERT_TRUE(
            spin_until([&] { return (answer = call("return window.answer ?? null")) != R"({"ok":null})"; }, PATIENCE));
        EXPECT_EQ(answer, std::string(R"({"ok":)") + c.result + "}");
    }
}

TEST_F(ShellWindowTest, TheWindowKeepsItsSizeTitleAndIcon) {
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window_->window())); }, PATIENCE));
    // Asks for 800×600, then runs the loop for 300 ms. The window must still be at least 1280×800
    // afterwards.
    gtk_window_resize(window_->window(), 800, 600);
    spin_until([] { return false; }, 300ms);
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_->window(), &width, &height);
    EXPECT_GE(width, 1280);
    EXPECT_GE(height, 800);
    EXPECT_STREQ(gtk_window_get_title(window_->window()), "Relvo Config");
    // The icon set from the context must come back 32 pixels wide and with an alpha channel.
    GdkPixbuf* icon = gtk_window_get_icon(window_->window());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
}

}  // namespace
}  // namespace relvo::shell
