// Test support for the MxPEG library: a status-message handler that records into a log
// the test keeps (the handler table owns and deletes the handler itself), a fixture that
// leaves the table empty around every test, and a check for terminal failures.
#pragma once

#include "modules/mobotix/mxpeg/mxmException.h"
#include "modules/mobotix/mxpeg/mxmStatusMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct StatusRecord {
    int level;
    std::string text;
    const mxmObject* sender;
};

class StatusLog {
public:
    void add(StatusRecord record)
    {
        std::lock_guard guard(lock_);
        records_.push_back(std::move(record));
    }
    std::vector<StatusRecord> records() const
    {
        std::lock_guard guard(lock_);
        return records_;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const StatusRecord& record : records()) {
            all.push_back(record.text);
        }
        return all;
    }
    bool contains(const std::string& text) const
    {
        const std::vector<std::string> all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    int levelOf(const std::string& text) const
    {
        for (const StatusRecord& record : records()) {
            if (record.text == text) {
                return record.level;
            }
        }
        return -1;
    }

private:
    mutable std::mutex lock_;
    std::vector<StatusRecord> records_;
};

class RecordingHandler : public mxmObject, public mxmStatusMessageHandlerInterface {
public:
    explicit RecordingHandler(std::shared_ptr<StatusLog> log) : log_(std::move(log)) {}
    void handleStatusMessage(int level, const mxmString& text, const mxmObject* sender) override
    {
        log_->add({level, text.str(), sender});
    }
    void setStatusMessageLevel(int level) override { level_ = level; }
    int statusMessageLevel() const override { return level_; }

private:
    std::shared_ptr<StatusLog> log_;
    int level_ = 0;
};

// Registers a recording handler and sets its level; its log.
inline std::shared_ptr<StatusLog> recordStatus(int level = mxm::statusInformation)
{
    auto log = std::make_shared<StatusLog>();
    auto* handler = new RecordingHandler(log);
    mxm::registerStatusMessageHandler(handler);
    handler->setStatusMessageLevel(level);
    return log;
}

class MxpegTest : public ::testing::Test {
protected:
    void SetUp() override { mxm::removeStatusMessageHandlers(); }
    void TearDown() override { mxm::removeStatusMessageHandlers(); }
};

// Runs body, which must end in a terminal failure with the text; returns the line it
// printed on standard output.
inline std::string expectTerminalFailure(const std::function<void()>& body, const std::string& text)
{
    testing::internal::CaptureStdout();
    bool thrown = false;
    try {
        body();
    } catch (const mxmTerminalException& failure) {
        thrown = true;
        const std::string message = failure.messages().texts().front();
        EXPECT_EQ(message.substr(0, text.size()), text);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(thrown) << "no terminal failure: " << text;
    EXPECT_NE(output.find(") : " + text + "\n"), std::string::npos) << output;
    return output;
}
