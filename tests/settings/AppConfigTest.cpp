// The configuration file: the written layout byte for byte, reading back,
// the first start, the rules for absent and odd values, unreadable files
// and failed saves. Every test runs with its own HOME and XDG_CONFIG_HOME.
#include "settings/AppConfig.h"

#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using testsupport::EnvVarOverride;
using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

class ConfigTest : public ::testing::Test {
protected:
    ConfigTest()
        : m_config("XDG_CONFIG_HOME", m_dir.wfile("config")), m_home("HOME", m_dir.wfile("home")),
          m_path("PATH", "/usr/bin:/bin"), m_lang("LANG", "C"), m_all("LC_ALL", "C")
    {
        MakeDirs(m_dir.file("home"));
    }

    std::string ConfigPath() const { return m_dir.file("config/Brenmoor.Solvanta/solvanta-config.xml"); }
    std::string Shims() const { return m_dir.file("home/.rbenv/shims"); }

    void WriteConfig(const std::string& text)
    {
        MakeDirs(m_dir.file("config/Brenmoor.Solvanta"));
        WriteBytes(ConfigPath(), text);
    }

    // Loads into `config` and returns what was printed meanwhile.
    static std::string LoadPrinting(AppConfig& config)
    {
        testing::internal::CaptureStdout();
        config.Load();
        return testing::internal::GetCapturedStdout();
    }

    TempDir m_dir;

private:
    EnvVarOverride m_config, m_home, m_path, m_lang, m_all;
};

bool Exists(const std::string& path)
{
    return wxFileName::Exists(FromUtf8(path));
}

// A configuration whose every field differs from the defaults.
void SetEveryField(AppConfig& c)
{
    c.theme = "Railscasts";
    c.confirmOnExit = c.showTipAtStartup = c.checkUpdatesAtStartup = c.verifyFrameworkOnLoadProject = true;
    c.openLastProjectOnStartup = c.openRecentProjectFilesOnLoadingProject = false;
    c.alwaysShowStartPage = c.refreshScmStatusOnLoadProject = false;
    c.saveModifiedBeforeExecution = c.validateSyntaxBeforeExecution = c.traceExecution = false;
    c.killChromedriverBeforeExecution = c.highlightWebControl = c.browserHeadless = true;
    c.operationDelay = 7;
    c.testExecutionPath = "/keep";
    c.environmentVariables = {{"OLD", "1", 0}};
    c.showLineNumbers = c.autoCompleteWords = false;
    c.showIndentationGuides = c.wrapLines = c.editorUnixShortcut = true;
    c.fontSize = 17;
    c.indentationSpaces = 4;
    c.lastProject = "/old/p.tpr";
    c.lastFile = "/old/f.rb";
    c.windowWidth = 640;
    c.windowHeight = 480;
    c.caretPosition = 5;
    c.cursorX = 1;
    c.cursorY = 2;
    c.recentProjects = {"/old/p.tpr"};
}

void ExpectSameFields(const AppConfig& a, const AppConfig& b)
{
    EXPECT_EQ(a.theme, b.theme);
    EXPECT_EQ(a.confirmOnExit, b.confirmOnExit);
    EXPECT_EQ(a.showTipAtStartup, b.showTipAtStartup);
    EXPECT_EQ(a.openLastProjectOnStartup, b.openLastProjectOnStartup);
    EXPECT_EQ(a.openRecentProjectFilesOnLoadingProject, b.openRecentProjectFilesOnLoadingProject);
    EXPECT_EQ(a.checkUpdatesAtStartup, b.checkUpdatesAtStartup);
    EXPECT_EQ(a.alwaysShowStartPage, b.alwaysShowStartPage);
    EXPECT_EQ(a.refreshScmStatusOnLoadProject, b.refreshScmStatusOnLoadProject);
    EXPECT_EQ(a.verifyFrameworkOnLoadProject, b.verifyFrameworkOnLoadProject);
    EXPECT_EQ(a.saveModifiedBeforeExecution, b.saveModifiedBeforeExecution);
    EXPECT_EQ(a.validateSyntaxBeforeExecution, b.validateSyntaxBeforeExecution);
    EXPECT_EQ(a.traceExecution, b.traceExecution);
    EXPECT_EQ(a.killChromedriverBeforeExecution, b.killChromedriverBeforeExecution);
    EXPECT_EQ(a.highlightWebControl, b.highlightWebControl);
    EXPECT_EQ(a.browserHeadless, b.browserHeadless);
    EXPECT_EQ(a.operationDelay, b.operationDelay);
    EXPECT_EQ(a.testExecutionPath, b.testExecutionPath);
    ASSERT_EQ(a.environmentVariables.size(), b.environmentVariables.size());
    for (size_t i = 0; i < a.environmentVariables.size(); ++i) {
        EXPECT_EQ(a.environmentVariables[i].name, b.environmentVariables[i].name);
        EXPECT_EQ(a.environmentVariables[i].value, b.environmentVariables[i].value);
        EXPECT_EQ(b.environmentVariables[i].position, static_cast<int>(i));
    }
    EXPECT_EQ(a.showLineNumbers, b.showLineNumbers);
    EXPECT_EQ(a.showIndentationGuides, b.showIndentationGuides);
    EXPECT_EQ(a.wrapLines, b.wrapLines);
    EXPECT_EQ(a.editorUnixShortcut, b.editorUnixShortcut);
    EXPECT_EQ(a.autoCompleteWords, b.autoCompleteWords);
    EXPECT_EQ(a.fontSize, b.fontSize);
    EXPECT_EQ(a.indentationSpaces, b.indentationSpaces);
    EXPECT_EQ(a.lastProject, b.lastProject);
    EXPECT_EQ(a.lastFile, b.lastFile);
    EXPECT_EQ(a.windowWidth, b.windowWidth);
    EXPECT_EQ(a.windowHeight, b.windowHeight);
    EXPECT_EQ(a.caretPosition, b.caretPosition);
    EXPECT_EQ(a.cursorX, b.cursorX);
    EXPECT_EQ(a.cursorY, b.cursorY);
}

const char kGolden[] = R"(<config>
    <general theme="Ashgrove" confirm_on_exit="true" show_tip_at_startup="true" open_last_project_on_startup="false" open_recent_project_files_on_loading_project="false" check_updates_at_startup="true" always_show_start_page="false" refresh_scm_status_on_load_project="false" verify_framework_on_load_project="true"/>
    <execution save_modified_before_execution="false" validate_syntax_before_execution="false" trace_execution="false" kill_chromedriver_before_execution="true" highlight_web_control="true" browser_headless="true" operation_delay="15">
        <test_execution_path>/opt/wérk &amp; "tools":/usr/bin</test_execution_path>
        <environment_variables>
            <entry name="BASE_URL" value="http://a.test/?x=1&amp;y=&lt;2&gt;" position="0"/>
            <entry name="QUOTED" value="say &quot;hi&quot;	tab" position="1"/>
            <entry name="" value="" position="2"/>
        </environment_variables>
    </execution>
    <editor show_line_numbers="false" show_indentation_guides="true" wrap_lines="true" editor_unix_shortcut="true" auto_complete_words="false" font_size="20" indentation_spaces="6"/>
    <last_session>
        <project>/home/tëster/My "Tests" &amp; more/suite.tpr</project>
        <file>/home/tëster/spec/&lt;login&gt;_spec.rb</file>
        <window width="1400" height="900"/>
        <editor position="321" cursor_x="4" cursor_y="17"/>
    </last_session>
    <recent_projects>
        <entry>/p/a0.tpr</entry>
        <entry>/p/a1.tpr</entry>
        <entry>/p/a2.tpr</entry>
        <entry>/p/a3.tpr</entry>
        <entry>/p/a1.tpr</entry>
        <entry>/p/ä4.tpr</entry>
        <entry>/p/a5.tpr</entry>
        <entry>/p/a3.tpr</entry>
        <entry>/p/a6.tpr</entry>
        <entry>/p/a7.tpr</entry>
        <entry>/p/a8.tpr</entry>
        <entry>/p/a9.tpr</entry>
    </recent_projects>
</config>
)";

} // namespace

TEST_F(ConfigTest, SaveWritesTheLayoutAndLoadReadsItBack)
{
    AppConfig saved;
    saved.theme = "Ashgrove";
    saved.confirmOnExit = saved.showTipAtStartup = saved.checkUpdatesAtStartup = true;
    saved.verifyFrameworkOnLoadProject = true;
    saved.openLastProjectOnStartup = saved.openRecentProjectFilesOnLoadingProject = false;
    saved.alwaysShowStartPage = saved.refreshScmStatusOnLoadProject = false;
    saved.saveModifiedBeforeExecution = saved.validateSyntaxBeforeExecution = saved.traceExecution = false;
    saved.killChromedriverBeforeExecution = saved.highlightWebControl = saved.browserHeadless = true;
    saved.operationDelay = 15;
    saved.testExecutionPath = FromUtf8("/opt/wérk & \"tools\":/usr/bin");
    saved.environmentVariables = {{"BASE_URL", "http://a.test/?x=1&y=<2>", 9},
                                  {"QUOTED", "say \"hi\"\ttab", 9},
                                  {"", "", 9}};
    saved.showLineNumbers = saved.autoCompleteWords = false;
    saved.showIndentationGuides = saved.wrapLines = saved.editorUnixShortcut = true;
    saved.fontSize = 20;
    saved.indentationSpaces = 6;
    saved.lastProject = FromUtf8("/home/tëster/My \"Tests\" & more/suite.tpr");
    saved.lastFile = FromUtf8("/home/tëster/spec/<login>_spec.rb");
    saved.windowWidth = 1400;
    saved.windowHeight = 900;
    saved.caretPosition = 321;
    saved.cursorX = 4;
    saved.cursorY = 17;
    for (const char* p : {"a0", "a1", "a2", "a3", "a1", "ä4", "a5", "a3", "a6", "a7", "a8", "a9"})
        saved.recentProjects.push_back(std::string("/p/") + p + ".tpr");

    testing::internal::CaptureStdout();
    ASSERT_TRUE(saved.Save());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Saving config: " + ConfigPath() + "\n");
    EXPECT_EQ(ReadBytes(ConfigPath()), kGolden);

    AppConfig loaded;
    const std::string printed = LoadPrinting(loaded);
    EXPECT_EQ(printed, "");
    ExpectSameFields(saved, loaded);
    const std::vector<std::string> firstTenDistinct = {"/p/a0.tpr", "/p/a1.tpr", "/p/a2.tpr", "/p/a3.tpr",
                                                       "/p/ä4.tpr", "/p/a5.tpr", "/p/a6.tpr", "/p/a7.tpr",
                                                       "/p/a8.tpr", "/p/a9.tpr"};
    EXPECT_EQ(loaded.recentProjects, firstTenDistinct);
}

TEST_F(ConfigTest, FirstStartWritesACompleteDefaultFileAndReadsIt)
{
    ASSERT_FALSE(Exists(ConfigPath()));
    AppConfig config;
    SetEveryField(config);
    const std::string printed = LoadPrinting(config);
    EXPECT_EQ(printed, " file not exists: use default. \nSaving config: " + ConfigPath() + "\n");

    const std::string defaultFile = R"(<config>
    <general theme="Classic" confirm_on_exit="false" show_tip_at_startup="false" open_last_project_on_startup="true" open_recent_project_files_on_loading_project="true" check_updates_at_startup="false" always_show_start_page="true" refresh_scm_status_on_load_project="true" verify_framework_on_load_project="false"/>
    <execution save_modified_before_execution="true" validate_syntax_before_execution="true" trace_execution="true" kill_chromedriver_before_execution="false" highlight_web_control="false" browser_headless="false" operation_delay="0">
        <test_execution_path>/usr/local/bin:/usr/bin:/bin</test_execution_path>
        <environment_variables/>
    </execution>
    <editor show_line_numbers="true" show_indentation_guides="false" wrap_lines="false" editor_unix_shortcut="false" auto_complete_words="true" font_size="13" indentation_spaces="2"/>
    <last_session>
        <project></project>
        <file></file>
        <window width="0" height="0"/>
        <editor position="0" cursor_x="0" cursor_y="0"/>
    </last_session>
    <recent_projects/>
</config>
)";
    EXPECT_EQ(ReadBytes(ConfigPath()), defaultFile);
    // Everything the file holds was read back over the earlier values.
    std::unique_ptr<AppConfig> defaults(AppConfig::CreateDefault());
    ExpectSameFields(*defaults, config);
    EXPECT_TRUE(config.recentProjects.empty());
}

TEST_F(ConfigTest, AbsentFlagsTakeTheirDefaultOrKeepTheirValue)
{
    struct Flag {
        const char* element;
        const char* attribute;
        bool AppConfig::*field;
        bool defaultValue;
        bool keptWhenAbsent;
    };
    const Flag flags[] = {
        {"general", "confirm_on_exit", &AppConfig::confirmOnExit, false, false},
        {"general", "show_tip_at_startup", &AppConfig::showTipAtStartup, false, false},
        {"general", "open_last_project_on_startup", &AppConfig::openLastProjectOnStartup, true, false},
        {"general", "open_recent_project_files_on_loading_project",
         &AppConfig::openRecentProjectFilesOnLoadingProject, true, false},
        {"general", "check_updates_at_startup", &AppConfig::checkUpdatesAtStartup, false, false},
        {"general", "always_show_start_page", &AppConfig::alwaysShowStartPage, true, false},
        {"general", "refresh_scm_status_on_load_project", &AppConfig::refreshScmStatusOnLoadProject, true, true},
        {"general", "verify_framework_on_load_project", &AppConfig::verifyFrameworkOnLoadProject, false, true},
        {"execution", "save_modified_before_execution", &AppConfig::saveModifiedBeforeExecution, true, false},
        {"execution", "validate_syntax_before_execution", &AppConfig::validateSyntaxBeforeExecution, true, false},
        {"execution", "trace_execution", &AppConfig::traceExecution, true, false},
        {"execution", "kill_chromedriver_before_execution", &AppConfig::killChromedriverBeforeExecution, false, false},
        {"execution", "highlight_web_control", &AppConfig::highlightWebControl, false, false},
        {"execution", "browser_headless", &AppConfig::browserHeadless, false, false},
        {"editor", "show_line_numbers", &AppConfig::showLineNumbers, true, false},
        {"editor", "show_indentation_guides", &AppConfig::showIndentationGuides, false, false},
        {"editor", "wrap_lines", &AppConfig::wrapLines, false, false},
        {"editor", "editor_unix_shortcut", &AppConfig::editorUnixShortcut, false, true},
        {"editor", "auto_complete_words", &AppConfig::autoCompleteWords, true, false},
    };
    EXPECT_FALSE(AppConfig().editorUnixShortcut);

    // Elements present without attributes, and elements missing altogether.
    for (const char* file : {"<config><general/><execution/><editor/></config>", "<config/>"}) {
        WriteConfig(file);
        AppConfig config;
        for (const Flag& f : flags)
            config.*f.field = !f.defaultValue;
        LoadPrinting(config);
        for (const Flag& f : flags)
            EXPECT_EQ(config.*f.field, f.keptWhenAbsent ? !f.defaultValue : f.defaultValue) << file << " " << f.attribute;
    }

    // Each flag written as the opposite of its default is read as such; of
    // other spellings only "true" is true.
    for (const char* trueText : {"true", "TRUE", "1", "yes"}) {
        std::string general, execution, editor;
        for (const Flag& f : flags) {
            std::string& attrs = std::string(f.element) == "general" ? general
                                 : std::string(f.element) == "execution" ? execution : editor;
            attrs += std::string(" ") + f.attribute + "=\"" + (f.defaultValue ? "false" : trueText) + "\"";
        }
        WriteConfig("<config><general" + general + "/><execution" + execution + "/><editor" + editor +
                    "/></config>");
        AppConfig config;
        LoadPrinting(config);
        const bool trueIsTrue = std::string(trueText) == "true";
        for (const Flag& f : flags)
            EXPECT_EQ(config.*f.field, f.defaultValue ? false : trueIsTrue) << trueText << " " << f.attribute;
    }
}

TEST_F(ConfigTest, OddValuesFollowTheReadingRules)
{
    struct Case {
        const char* name;
        std::string body; // inside <config>
        std::function<void(const AppConfig&)> check;
    };
    const std::string kVariables = R"(<execution><environment_variables><entry name="A" value="1" position="7"/>
            <entry value="2" position="7"/><entry name="C" position="x"/></environment_variables></execution>)";
    const std::vector<Case> cases = {
        {"font 8", R"(<editor font_size="8"/>)", [](const AppConfig& c) { EXPECT_EQ(c.fontSize, 13); }},
        {"font 20", R"(<editor font_size="20"/>)", [](const AppConfig& c) { EXPECT_EQ(c.fontSize, 20); }},
        {"font 21", R"(<editor font_size="21"/>)", [](const AppConfig& c) { EXPECT_EQ(c.fontSize, 13); }},
        {"indent 0", R"(<editor indentation_spaces="0"/>)",
         [](const AppConfig& c) { EXPECT_EQ(c.indentationSpaces, 2); }},
        {"indent 6", R"(<editor indentation_spaces="6"/>)",
         [](const AppConfig& c) { EXPECT_EQ(c.indentationSpaces, 6); }},
        {"leading number", R"(<editor font_size="12abc" indentation_spaces=" 3 "/><execution operation_delay="-4x"/>)",
         [](const AppConfig& c) {
             EXPECT_EQ(c.fontSize, 12);
             EXPECT_EQ(c.indentationSpaces, 3);
             EXPECT_EQ(c.operationDelay, -4);
         }},
        {"empty numbers", R"(<editor font_size="" indentation_spaces=""/><execution operation_delay=""/>)",
         [](const AppConfig& c) {
             EXPECT_EQ(c.fontSize, 17);
             EXPECT_EQ(c.indentationSpaces, 4);
             EXPECT_EQ(c.operationDelay, 7);
         }},
        {"beyond 32 bits",
         R"(<editor font_size="99999999999" indentation_spaces="-99999999999"/><execution operation_delay="99999999999"/>)",
         [](const AppConfig& c) {
             EXPECT_EQ(c.fontSize, 17);
             EXPECT_EQ(c.indentationSpaces, 4);
             EXPECT_EQ(c.operationDelay, 7);
         }},
        {"session editor only", R"(<last_session><editor position="88" cursor_y="3"/></last_session>)",
         [](const AppConfig& c) {
             EXPECT_EQ(c.caretPosition, 88);
             EXPECT_EQ(c.cursorX, 0); // absent reads as 0
             EXPECT_EQ(c.cursorY, 3);
             EXPECT_EQ(c.windowWidth, 640);
             EXPECT_EQ(c.windowHeight, 480);
             EXPECT_EQ(c.lastProject, "/old/p.tpr");
         }},
        {"session window only", R"(<last_session><window width="1024" height="x"/><project/></last_session>)",
         [](const AppConfig& c) {
             EXPECT_EQ(c.windowWidth, 1024);
             EXPECT_EQ(c.windowHeight, 0); // not a number reads as 0
             EXPECT_EQ(c.caretPosition, 5);
             EXPECT_EQ(c.lastProject, "");
             EXPECT_EQ(c.lastFile, "/old/f.rb");
         }},
        {"empty theme", R"(<general theme=""/>)", [](const AppConfig& c) { EXPECT_EQ(c.theme, ""); }},
        {"no theme", R"(<general/>)", [](const AppConfig& c) { EXPECT_EQ(c.theme, "Classic"); }},
        {"validate only", R"(<execution validate_syntax_before_execution="false"/>)",
         [](const AppConfig& c) {
             EXPECT_TRUE(c.saveModifiedBeforeExecution);
             EXPECT_FALSE(c.validateSyntaxBeforeExecution);
         }},
        {"empty path element", R"(<execution><test_execution_path/></execution>)",
         [](const AppConfig& c) { EXPECT_EQ(c.testExecutionPath, "/keep"); }},
        {"variables", kVariables,
         [](const AppConfig& c) {
             ASSERT_EQ(c.environmentVariables.size(), 3u);
             const char* names[] = {"A", "", "C"};
             const char* values[] = {"1", "2", ""};
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(c.environmentVariables[i].name, names[i]);
                 EXPECT_EQ(c.environmentVariables[i].value, values[i]);
                 EXPECT_EQ(c.environmentVariables[i].position, i);
             }
         }},
        {"recent projects", R"(<recent_projects><entry>/a.tpr</entry><entry/><entry>/a.tpr</entry><entry>/b.tpr</entry></recent_projects>)",
         [](const AppConfig& c) { EXPECT_EQ(c.recentProjects, (std::vector<std::string>{"/a.tpr", "/b.tpr"})); }},
        {"no recent projects", "", [](const AppConfig& c) { EXPECT_TRUE(c.recentProjects.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig("<config>" + c.body + "</config>");
        AppConfig config;
        SetEveryField(config);
        EXPECT_EQ(LoadPrinting(config), "");
        EXPECT_TRUE(config.environmentVariables.empty() || std::string(c.name) == "variables");
        c.check(config);
    }

    // Positions are written 0, 1, 2 whatever the file held.
    WriteConfig("<config>" + kVariables + "</config>");
    AppConfig config;
    LoadPrinting(config);
    ASSERT_TRUE(config.Save());
    const std::string text = ReadBytes(ConfigPath());
    EXPECT_NE(text.find(R"(<entry name="A" value="1" position="0"/>)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<entry name="" value="2" position="1"/>)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<entry name="C" value="" position="2"/>)"), std::string::npos) << text;
}

TEST_F(ConfigTest, ExecutionPathIsBuiltFromTheEnvironment)
{
    struct Case {
        const char* path; // nullptr: PATH unset
        std::string byCreateDefault;
        std::string byLoadWithoutElement;
    };
    const Case cases[] = {
        {"/usr/bin:/bin", "/usr/local/bin:/usr/bin:/bin", "/usr/local/bin:/usr/sbin:/sbin:/usr/bin:/bin"},
        {"/usr/local/bin:/usr/bin", "/usr/local/bin:/usr/bin", "/usr/sbin:/sbin:/usr/local/bin:/usr/bin"},
        // Containment is a substring test.
        {"/usr/local/bin2", "/usr/local/bin2", "/usr/bin:/usr/sbin:/sbin:/usr/local/bin2"},
        {"/sbin:/usr/sbin:/bin:/usr/bin:/usr/local/bin", "/sbin:/usr/sbin:/bin:/usr/bin:/usr/local/bin",
         "/sbin:/usr/sbin:/bin:/usr/bin:/usr/local/bin"},
        // No empty entry at the end: it would search the working folder.
        {"", "/usr/local/bin", "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"},
        {nullptr, "/usr/local/bin", "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"},
    };
    for (const bool withShims : {false, true}) {
        if (withShims)
            MakeDirs(Shims());
        const std::string prefix = withShims ? Shims() + ":" : "";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path ? c.path : "(unset)") + (withShims ? " with shims" : ""));
            EnvVarOverride path("PATH", c.path ? c.path : "");
            if (!c.path)
                wxUnsetEnv("PATH");
            std::unique_ptr<AppConfig> created(AppConfig::CreateDefault());
            EXPECT_EQ(ToUtf8(created->testExecutionPath), prefix + c.byCreateDefault);

            WriteConfig("<config><execution/></config>");
            AppConfig loaded;
            loaded.testExecutionPath = "/keep";
            LoadPrinting(loaded);
            EXPECT_EQ(ToUtf8(loaded.testExecutionPath), prefix + c.byLoadWithoutElement);
        }
    }
}

TEST_F(ConfigTest, UnreadableFilesAreKeptAndSavedAside)
{
    const std::pair<const char*, std::string> files[] = {
        {"truncated", "<config>\n    <general theme=\"Ashgrove\" confirm_on_exit=\"tr"},
        {"empty", ""},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\xff\xfe" "<\x01", 13)},
        {"no root element", "<?xml version=\"1.0\"?>\n<!-- nothing else -->\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        testsupport::RemoveTree(m_dir.file("config"));
        WriteConfig(bytes);
        AppConfig config;
        SetEveryField(config);
        const std::string printed = LoadPrinting(config);
        EXPECT_EQ(printed, "Could Not Load XML Document: load default " + ConfigPath() + "\n");
        EXPECT_EQ(ReadBytes(ConfigPath()), bytes); // not rewritten by the load

        AppConfig expected;
        SetEveryField(expected);
        expected.environmentVariables.clear();
        std::unique_ptr<AppConfig> defaults(AppConfig::CreateDefault());
        expected.testExecutionPath = defaults->testExecutionPath;
        ExpectSameFields(expected, config);
        EXPECT_EQ(config.recentProjects, expected.recentProjects);

        // The first save keeps the unread bytes beside the new file.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(config.Save());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ReadBytes(ConfigPath() + ".bak"), bytes);
        AppConfig reread;
        EXPECT_EQ(LoadPrinting(reread), "");
        EXPECT_EQ(reread.theme, "Railscasts");
        // Later saves leave that copy alone.
        reread.theme = "Ashgrove";
        testing::internal::CaptureStdout();
        ASSERT_TRUE(reread.Save());
        ASSERT_TRUE(config.Save());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ReadBytes(ConfigPath() + ".bak"), bytes);
    }
}

TEST_F(ConfigTest, FailedSaveReportsAndChangesNothing)
{
    // A folder where the file should be: renaming over it fails, even as root.
    MakeDirs(ConfigPath());
    const std::string folder = m_dir.file("config/Brenmoor.Solvanta");
    AppConfig config;
    SetEveryField(config);
    testsupport::LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(config.Save());
    testing::internal::GetCapturedStdout();
    EXPECT_NE(log.Text().Find("[ERROR] Cannot save the configuration: "), wxNOT_FOUND) << log.Text();
    EXPECT_TRUE(wxFileName::DirExists(FromUtf8(ConfigPath())));
    wxArrayString left;
    wxDir::GetAllFiles(FromUtf8(folder), &left, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    EXPECT_TRUE(left.empty()) << left.size() << " file(s), the first " << left[0];

    // Loading from there is the unreadable-file path, and nothing is lost.
    const std::string printed = LoadPrinting(config);
    EXPECT_NE(printed.find("Could Not Load XML Document: load default "), std::string::npos) << printed;
    EXPECT_EQ(config.theme, "Railscasts");
    EXPECT_TRUE(wxFileName::DirExists(FromUtf8(ConfigPath())));
}

TEST_F(ConfigTest, SavingThroughASymbolicLinkKeepsTheLink)
{
    MakeDirs(m_dir.file("dotfiles"));
    MakeDirs(m_dir.file("config/Brenmoor.Solvanta"));
    const std::string target = m_dir.file("dotfiles/solvanta.xml");
    WriteBytes(target, "<config><general theme=\"Ashgrove\"/></config>");
    ASSERT_EQ(symlink(target.c_str(), ConfigPath().c_str()), 0);

    AppConfig config;
    LoadPrinting(config);
    EXPECT_EQ(config.theme, "Ashgrove");
    config.theme = "Railscasts";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(config.Save());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(wxFileName::Exists(FromUtf8(ConfigPath()), wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_NE(ReadBytes(target).find("theme=\"Railscasts\""), std::string::npos);
}

TEST_F(ConfigTest, RecentProjectsMoveToTheFront)
{
    std::vector<std::string> files;
    for (const char* name : {"a.tpr", "b.tpr", "tëst c.tpr", "d.tpr"}) {
        files.push_back(m_dir.file(name));
        WriteBytes(files.back(), "<project/>");
    }
    AppConfig config;
    config.recentProjects = {files[0], files[1], files[2]};

    config.AddRecentProject(FromUtf8(files[2]));
    EXPECT_EQ(config.recentProjects, (std::vector<std::string>{files[2], files[0], files[1]}));
    config.AddRecentProject(FromUtf8(files[3]));
    EXPECT_EQ(config.recentProjects, (std::vector<std::string>{files[3], files[2], files[0], files[1]}));

    // A deleted file and a folder change nothing.
    wxRemoveFile(FromUtf8(files[1]));
    config.AddRecentProject(FromUtf8(files[1]));
    config.AddRecentProject(m_dir.wpath());
    EXPECT_EQ(config.recentProjects, (std::vector<std::string>{files[3], files[2], files[0], files[1]}));

    // The list grows past ten in memory; the next load keeps ten.
    for (int i = 0; i < 12; ++i) {
        const std::string path = m_dir.file("p" + std::to_string(i) + ".tpr");
        WriteBytes(path, "x");
        config.AddRecentProject(FromUtf8(path));
    }
    EXPECT_EQ(config.recentProjects.size(), 16u);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(config.Save());
    testing::internal::GetCapturedStdout();
    AppConfig loaded;
    LoadPrinting(loaded);
    ASSERT_EQ(loaded.recentProjects.size(), 10u);
    EXPECT_EQ(loaded.recentProjects.front(), m_dir.file("p11.tpr"));
}
