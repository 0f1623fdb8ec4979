/*
 * Opens the vehicle and part-type fixture databases, then lets each report test wrap application
 * text in an ACES 4.2 document, write it to a temporary file and load it through the DataProvider
 * into a new ViewController. SetUp and TearDown both set the missing-value format to "<%d>", so a
 * test that changes it does not affect the next one.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/aces/data_provider.h"
#include "core/refdb/lookup_value.h"
#include "core/refdb/reference_databases.h"
#include "core/view/view_controller.h"
#include "support/test_support.h"

namespace orrindale::test {

// A small ACES file decoded through the fixture databases, for the reports to read.
class ReportFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMissingValueFormat("<%d>");
        db.OpenVCdb((BinaryDir() / "fixtures" / "vcdb.mdb").string());
        db.OpenPCdb((BinaryDir() / "fixtures" / "pcdb.mdb").string());
    }
    void TearDown() override { SetMissingValueFormat("<%d>"); }

    ViewController& Load(const std::string& apps, const std::string& header = "", int mode = 0) {
        auto file = dir.Write(
            "f.xml", "<ACES version=\"4.2\">\n<Header>" + header + "</Header>\n" + apps + "\n</ACES>\n");
        // The previous controller is destroyed before the provider loads the new file.
        controller.reset();
        provider.Load(file.string());
        controller = std::make_unique<ViewController>(provider, db, mode);
        return *controller;
    }

    TempDir dir;
    ReferenceDatabases db;
    // Declared after db, so db is already constructed when its address is handed to the provider.
    DataProvider provider{&db};
    std::unique_ptr<ViewController> controller;
};

}  // namespace orrindale::test
