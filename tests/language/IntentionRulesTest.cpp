/*
 * Checks which offers a line of a test script gives rise to, and the rows and code made from them.
 * DetectLineIntentions turns a line into intentions, IntentionRowText shows one as a menu row, and
 * ParseIntentionRow reads the chosen row back. The remaining functions produce the pieces of the
 * generated page class: its creation line, file extension and function stubs.
 */
#include "language/IntentionRules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Every intention ends in a semicolon, so an empty text means none was found, and an unexpected
// second one would show up in the comparison.
std::string Describe(const std::vector<Intention>& intentions)
{
    std::string out;
    for (const Intention& i : intentions)
        out += i.kind + "|" + i.className + "|" + i.functionName + "|" + i.argumentText + ";";
    return out;
}

} // namespace

TEST(IntentionRules, LineTable)
{
    // A known class silences the expect_page offer only. Calls on a page variable are offered
    // whether the class is known, as for cart_page, or not, as for login_page.
    const std::set<std::string> known{"CartPage"};
    const auto isKnown = [&](const std::string& name) { return known.count(name) > 0; };
    // The class name comes from the variable: shopping_cart_page becomes ShoppingCartPage. The
    // last two rows bracket the length limit: 4090 blanks and 18 characters make 4108 and are
    // ignored, while 4088 in all are still read.
    const struct {
        std::string line;
        const char* expected;
    } cases[] = {
        {"    expect_page LoginPage", "create_class|LoginPage||;"},
        {"expect_page LoginPage  ", "create_class|LoginPage||;"},
        {"    expect_page CartPage", ""},
        {"    cart_page.checkout(1, 2)", "create_page_function|CartPage|checkout|(1, 2);"},
        {"    cart_page.checkout", "create_page_function|CartPage|checkout|;"},
        {"    cart_page.checkout 1", ""},
        {"  shopping_cart_page.enter_user_name(\"bob\")", "create_page_function|ShoppingCartPage|enter_user_name|(\"bob\");"},
        {"  login_page.sign_in() ", "create_page_function|LoginPage|sign_in|();"},
        {"  expect_page(LoginPage)", ""},
        {"  x = cart_page.total", ""},
        {"", ""},
        {std::string(4090, ' ') + "cart_page.checkout", ""},
        {std::string(4070, ' ') + "cart_page.checkout", "create_page_function|CartPage|checkout|;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(DetectLineIntentions(c.line, isKnown)), c.expected) << c.line.substr(0, 40);
}

TEST(IntentionRules, RowsReadBack)
{
    const Intention cls("create_class", "LoginPage");
    const Intention fn("create_page_function", "CartPage", "checkout", "(1, 2)");
    EXPECT_EQ(IntentionRowText(cls), "Create page class 'LoginPage'");
    EXPECT_EQ(IntentionRowText(fn), "Create function 'checkout' in page class 'CartPage'");

    // The row does not contain the argument text, so only the kind and the names can be recovered
    // from it.
    const IntentionChoice a = ParseIntentionRow(IntentionRowText(cls));
    EXPECT_EQ(a.kind, IntentionChoice::Kind::CreateClass);
    EXPECT_EQ(a.className, "LoginPage");
    const IntentionChoice b = ParseIntentionRow(IntentionRowText(fn));
    EXPECT_EQ(b.kind, IntentionChoice::Kind::CreatePageFunction);
    EXPECT_EQ(b.functionName, "checkout");
    EXPECT_EQ(b.className, "CartPage");
    EXPECT_EQ(ParseIntentionRow("Something else 'X'").kind, IntentionChoice::Kind::None);
}

TEST(IntentionRules, GeneratedCode)
{
    EXPECT_EQ(PageCreationLine("LoginPage", "Selenium"), "login_page = LoginPage.new(driver)");
    EXPECT_EQ(PageCreationLine("LoginPage", "Watir"), "login_page = LoginPage.new(browser)");
    // The framework name is matched with its capital: "watir" gets driver like the other
    // frameworks, not browser.
    EXPECT_EQ(PageCreationLine("LoginPage", "watir"), "login_page = LoginPage.new(driver)");
    EXPECT_EQ(PageFileExtension("RSpec"), ".rb");
    EXPECT_EQ(PageFileExtension("Pytest"), ".py");
    EXPECT_EQ(PageFileExtension("Mocha"), ".js");
    EXPECT_EQ(PageFileExtension("Cucumber"), ".rb");

    // The parts after enter_, select_, choose_ and check_ name a single parameter; "checkout" has
    // no underscore and falls back to arg. Several arguments are numbered from 1 and trimmed, and
    // a comma inside quotes does not split: (1, "a, b") gives arg1 and arg2.
    const struct {
        const char* function;
        const char* arguments;
        const char* expected;
    } cases[] = {
        {"enter_user_name", "(\"bob\")", "(user_name=\"bob\")"},
        {"select_country", "( 'NZ' )", "(country= 'NZ' )"},
        {"choose_plan", "(:gold)", "(plan=:gold)"},
        {"check_remember_me", "(true)", "(remember_me=true)"},
        {"checkout", "(1)", "(arg=1)"},
        {"checkout", "(1, \"a, b\")", "(arg1=1, arg2=\"a, b\")"},
        {"checkout", "( 1 ,2 )", "(arg1=1, arg2=2)"},
        {"checkout", "()", ""},
        {"checkout", "(  )", ""},
        {"checkout", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StubParameterList(c.function, c.arguments), c.expected) << c.function << c.arguments;
    EXPECT_EQ(PageFunctionStub("checkout", "(arg=1)"), "  def checkout(arg=1)\n    # to be implemented\n  end\n");
}
