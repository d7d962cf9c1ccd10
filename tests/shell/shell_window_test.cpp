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
#include "web_view_driver.hpp"

// The real window and web view under a virtual display: pages served from an in-memory asset table, calls
// through window.__shell, events from worker threads, link clicks, navigation rules and the window's size.
namespace relvo::shell {
namespace {

using namespace std::chrono_literals;
using test_support::eval_async;
using test_support::spin_until;

struct Page {
    std::string path;
    std::string text;
};

// The pages of the fixture, compressed as the embedder would do it.
class TestAssets {
public:
    explicit TestAssets(std::vector<Page> pages) {
        std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.path < b.path; });
        for (const Page& page : pages) {
            paths_.push_back(page.path);
            std::size_t size = BrotliEncoderMaxCompressedSize(page.text.size()) + 16;
            std::vector<std::uint8_t> out(size);
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, page.text.size(),
                                  reinterpret_cast<const std::uint8_t*>(page.text.data()), &size, out.data());
            out.resize(size);
            data_.push_back(std::move(out));
            sizes_.push_back(page.text.size());
        }
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            entries_.push_back({paths_[i], data_[i], sizes_[i]});
        }
        table_ = AssetTable(entries_);
    }
    const AssetTable& table() const { return table_; }

private:
    std::vector<std::string> paths_;
    std::vector<std::vector<std::uint8_t>> data_;
    std::vector<std::size_t> sizes_;
    std::vector<Asset> entries_;
    AssetTable table_;
};

const char* const index_page = R"(<!doctype html><html><head><meta charset="utf-8"><title>start</title>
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
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

    void SetUp() override {
        context_.package = {"Relvo Config", "1.0.0", "com.relvo.config.test", "test"};
        context_.window = {"main", "index.html", "Relvo Config", 1280, 800, 1280, 800};
        static const std::vector<std::uint8_t> icon(32 * 32 * 4, 0x80);
        context_.icon = {32, 32, icon};
        context_.assets = &assets_.table();

        events_ = std::make_shared<EventPump>();
        dialogs_ = std::make_shared<FileDialogs>(FileDialogPlugin{});
        app_ = std::make_shared<ShellAppHandle>(events_, dialogs_, std::filesystem::path(temp_dir()));
        LinkOpenerPlugin opener;
        opener.open = [this](const std::string& uri) {
            std::lock_guard lock(mutex_);
            opened_.push_back(uri);
            return true;
        };
        ShellParts parts{[this](Invocation invocation) { return handle(std::move(invocation)); },
                         std::make_shared<StateRegistry>(),
                         app_,
                         events_,
                         dialogs_,
                         opener,
                         temp_dir() + "/webview",
                         temp_dir() + "/cache"};
        window_ = std::make_unique<ShellWindow>(context_, ShellOptions{}, std::move(parts));
        g_signal_connect(window_->view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                             if (event == WEBKIT_LOAD_FINISHED) {
                                 ++static_cast<ShellWindowTest*>(self)->loads_finished_;
                             }
                         }),
                         this);
        window_->show_and_load();
        ASSERT_TRUE(spin_until([&] { return loads_finished_ > 0; }, 15s)) << "the start page did not load";
    }

    static std::string temp_dir() {
        static const std::string dir = [] {
            char pattern[] = "/tmp/relvo-shell-test-XXXXXX";
            return std::string(mkdtemp(pattern));
        }();
        return dir;
    }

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
            std::thread([responder = invocation.responder] {
                std::this_thread::sleep_for(50ms);
                responder->resolve(R"("done")");
            }).detach();
        } else if (name == "emit_then_answer") {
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

    std::string call(const std::string& body) { return eval_async(window_->view(), body); }

    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }

    TestAssets assets_{{{"/index.html", index_page},
                        {"/_app/start.js", "window.moduleLoaded = true;"},
                        {"/channels.html", "<!doctype html><title>channels</title>"},
                        {"/docs/index.html", "<!doctype html><title>docs</title>"}}};
    AppContext context_;
    std::shared_ptr<EventPump> events_;
    std::shared_ptr<FileDialogs> dialogs_;
    std::shared_ptr<ShellAppHandle> app_;
    std::unique_ptr<ShellWindow> window_;
    int loads_finished_ = 0;
    std::vector<std::string> calls_;
    std::mutex mutex_;
    std::vector<std::string> opened_;
};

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
        {"const a = {}; a.self = a; return await __shell.invoke('args', a)", nullptr},  // not JSON: rejected in the page
    };
    for (const auto& c : cases) {
        const std::string answer = call(c.body);
        if (c.expected != nullptr) {
            EXPECT_EQ(answer, c.expected) << c.body;
        } else {
            EXPECT_TRUE(answer.starts_with(R"({"rejected":)")) << answer;
        }
    }
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "args"), 1) << "a call that cannot be sent reaches nobody";
}

TEST_F(ShellWindowTest, TheBridgeCannotBeReplacedByThePage) {
    EXPECT_EQ(call("window.__shell = null; __shell.invoke = null;"
                   "return [Object.isFrozen(__shell), typeof __shell.invoke, typeof __shell.listen]"),
              R"({"ok":[true,"function","function"]})");
}

TEST_F(ShellWindowTest, DeliversEventsFromWorkerThreadsInOrder) {
    ASSERT_EQ(call("window.got = []; window.stop = await __shell.listen('test://tick', (p) => got.push(p));"
                   "window.other = []; await __shell.listen('test://other', (p) => other.push(p)); return true"),
              R"({"ok":true})");
    constexpr int threads = 4;
    constexpr int per_thread = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < per_thread; ++i) {
                app_->emit("test://tick", "{\"t\":" + std::to_string(t) + ",\"i\":" + std::to_string(i) + "}");
                if (i == 100) {
                    app_->emit("test://nobody", "{}");       // no listener: dropped in the page
                    app_->emit("test://tick", "{broken");    // not JSON: only this event is lost
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    ASSERT_TRUE(spin_until([&] { return call("return got.length") == R"({"ok":1000})"; }, 10s))
        << call("return got.length");
    // Each thread's events arrive in the order it sent them.
    EXPECT_EQ(call("const next = [0, 0, 0, 0]; for (const p of got) { if (p.i !== next[p.t]++) return 'out of order'; }"
                   "return next.join()"),
              R"({"ok":"250,250,250,250"})");

    // After unlisten nothing more arrives for that handler; a later event of another name proves delivery ran.
    call("stop(); return true");
    app_->emit("test://tick", "{\"t\":9,\"i\":9}");
    app_->emit("test://other", "\"barrier\"");
    ASSERT_TRUE(spin_until([&] { return call("return other.length") == R"({"ok":1})"; }, 5s));
    EXPECT_EQ(call("return got.length"), R"({"ok":1000})");
}

TEST_F(ShellWindowTest, AnEventEmittedBeforeTheAnswerArrivesFirst) {
    EXPECT_EQ(call("let seen = false; await __shell.listen('test://before', () => { seen = true; });"
                   "await __shell.invoke('emit_then_answer', {}); return seen"),
              R"({"ok":true})");
}

TEST_F(ShellWindowTest, ServesEmbeddedFilesWithTheFourTries) {
    EXPECT_EQ(call("return window.moduleLoaded === true"), R"({"ok":true})") << "a module script needs its type";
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
    for (const auto& c : cases) {
        const int before = loads_finished_;
        webkit_web_view_load_uri(window_->view(), c.uri);
        ASSERT_TRUE(spin_until([&] { return loads_finished_ > before; }, 10s)) << c.uri;
        EXPECT_EQ(call("return document.title"), std::string(R"({"ok":")") + c.title + "\"}") << c.uri;
    }
}

// The start page shown at a nested path asks for its script under the wrong folder: that is not found (a
// status the page can see), never answered with the page itself.
TEST_F(ShellWindowTest, AnswersFilesUnderAWrongFolderWithNotFound) {
    const int before = loads_finished_;
    webkit_web_view_load_uri(window_->view(), "relvo://app/no/such/page");
    ASSERT_TRUE(spin_until([&] { return loads_finished_ > before; }, 10s));
    EXPECT_EQ(call("return document.title"), R"({"ok":"start"})");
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
    EXPECT_EQ(call("return window.moduleLoaded === true"), R"({"ok":false})");
}

TEST_F(ShellWindowTest, OpensOutsideLinksOnlyByTheRules) {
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
    const guint windows_before = count_windows();
    call("location.href = 'https://relvo.example/away'; return true");
    call("const frame = document.createElement('iframe'); frame.id = 'f';"
         "frame.src = 'data:text/html,<p>outside</p>'; document.body.append(frame); return true");
    call("window.open('https://relvo.example/popup'); return true");
    spin_until([] { return false; }, 500ms);
    EXPECT_STREQ(webkit_web_view_get_uri(window_->view()), "relvo://app/");
    // The refused frame stays an empty document of the app's own origin.
    EXPECT_EQ(call("const d = document.getElementById('f').contentDocument; return d && d.location.href"),
              R"({"ok":"about:blank"})");
    EXPECT_EQ(count_windows(), windows_before) << "a second window opened";
}

TEST_F(ShellWindowTest, TheWindowKeepsItsSizeTitleAndIcon) {
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window_->window())); }, 5s));
    gtk_window_resize(window_->window(), 800, 600);
    spin_until([] { return false; }, 300ms);
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_->window(), &width, &height);
    EXPECT_GE(width, 1280);
    EXPECT_GE(height, 800);
    EXPECT_STREQ(gtk_window_get_title(window_->window()), "Relvo Config");
    GdkPixbuf* icon = gtk_window_get_icon(window_->window());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 32);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
}

}  // namespace
}  // namespace relvo::shell
