// Starts wxWidgets' base (no window, no display) around the binding's tests.
#include <gtest/gtest.h>
#include <wx/init.h>

#include <memory>

namespace {

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        initializer_ = std::make_unique<wxInitializer>();
        ASSERT_TRUE(initializer_->IsOk());
    }
    void TearDown() override { initializer_.reset(); }

private:
    std::unique_ptr<wxInitializer> initializer_;
};

[[maybe_unused]] ::testing::Environment* const wxEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace
