#include "language/Bundle.h"

#include <gtest/gtest.h>

TEST(BundleRetire, RetiredBundlesStayAliveAndTheNextRequestReadsANewOne)
{
    Bundle* old = Bundle::GetBundle("Ruby");
    const size_t styles = old->GetStyles().size();
    ASSERT_GT(styles, 0u);

    BundleRegistry::Retire();
    EXPECT_FALSE(BundleRegistry::Contains("Ruby"));
    // Holders of the old pointer can go on using it.
    EXPECT_EQ(old->GetName(), "Ruby");
    EXPECT_EQ(old->GetStyles().size(), styles);
    EXPECT_EQ(old->GetIndentStep("def a"), 2);

    Bundle* fresh = Bundle::GetBundle("Ruby");
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->GetStyles().size(), styles);
    EXPECT_EQ(Bundle::GetBundle("Ruby"), fresh);

    // A second reload retires the new one as well; both live until teardown.
    BundleRegistry::Retire();
    EXPECT_EQ(old->GetName(), "Ruby");
    EXPECT_EQ(fresh->GetName(), "Ruby");
    EXPECT_NE(Bundle::GetBundle("Ruby"), fresh);
}
