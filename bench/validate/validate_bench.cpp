// Measures schema validation against the load of the same file:
//   orrindale-validatebench ACES.xml [SCHEMA.xsd] [--runs N]
// Loads the file (as the window does, records and assets), validates it with the program's
// validator (libxml2's schema validator fed by its SAX parser, streaming), and, for comparison,
// with libxml2's text reader and the same schema. Each is run N times (default 3), alternating;
// prints the best and median time of each, the validations as ratios to the best load, the peak
// resident size of the process after each kind, and the violation count (0 for the generated file
// against its schema: otherwise the schema and the generator disagree and the figure is void).
// SCHEMA defaults to generated-aces.xsd beside this source: a schema written for the files that
// orrindale-acesgen makes, with a type for every element and attribute they hold.
#include <fcntl.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/aces/data_provider.h"
#include "core/aces/schema_validator.h"

using namespace orrindale;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A field of /proc/self/status in kB ("VmHWM"); -1 when unknown.
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

struct Times {
    std::vector<double> runs;
    double Best() const { return *std::min_element(runs.begin(), runs.end()); }
    double Median() const {
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

int g_readerErrors = 0;
void CountReaderError(void*, xmlErrorPtr) {
    ++g_readerErrors;
}

// libxml2's text reader with the schema: the way to compare with. The program's entity loader
// admits nothing outside a schema compile, so the reader gets the file as a descriptor and the
// schema compiled from memory.
double ValidateWithTextReader(const char* file, const std::string& schemaText) {
    auto t = std::chrono::steady_clock::now();
    g_readerErrors = 0;
    xmlSchemaParserCtxtPtr parser =
        xmlSchemaNewMemParserCtxt(schemaText.data(), static_cast<int>(schemaText.size()));
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) throw std::runtime_error("text reader: schema refused");
    int fd = open(file, O_RDONLY);
    if (fd < 0) throw std::runtime_error(std::string("text reader: cannot open ") + file);
    xmlTextReaderPtr reader = xmlReaderForFd(fd, file, nullptr, XML_PARSE_NONET);
    if (!reader) throw std::runtime_error(std::string("text reader: cannot read ") + file);
    xmlTextReaderSetStructuredErrorHandler(reader, &CountReaderError, nullptr);
    if (xmlTextReaderSetSchema(reader, schema) != 0) throw std::runtime_error("text reader: schema not set");
    int rc;
    while ((rc = xmlTextReaderRead(reader)) == 1) {
    }
    if (rc < 0) ++g_readerErrors;
    xmlFreeTextReader(reader);
    close(fd);
    xmlSchemaFree(schema);
    return Seconds(t);
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, schema = ORRINDALE_BENCH_SCHEMA;
    int runs = 3;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            positional.push_back(argv[i]);
    }
    if (positional.empty() || positional.size() > 2) {
        std::fprintf(stderr, "usage: orrindale-validatebench ACES.xml [SCHEMA.xsd] [--runs N]\n");
        return 2;
    }
    file = positional[0];
    if (positional.size() == 2) schema = positional[1];
    try {
        SchemaValidator validator(schema);
        std::ifstream schemaFile(schema, std::ios::binary);
        std::stringstream schemaText;
        schemaText << schemaFile.rdbuf();
        Times load, validate, reader;
        std::size_t violations = 0;
        int records = 0;
        long loadPeak = 0, validatePeak = 0;
        for (int run = 0; run < runs; ++run) {
            {
                DataProvider provider;
                auto t = std::chrono::steady_clock::now();
                provider.Load(file);
                load.runs.push_back(Seconds(t));
                records = provider.Count();
            }
            loadPeak = StatusKb("VmHWM");
            auto t = std::chrono::steady_clock::now();
            SchemaValidationResult result = validator.Validate(file);
            validate.runs.push_back(Seconds(t));
            violations = result.Count();
            if (run == 0) {
                for (const auto& v : result.violations) {
                    if (&v - result.violations.data() >= 5) break;
                    std::fprintf(stderr, "  %s\n", v.Text().c_str());
                }
            }
            validatePeak = StatusKb("VmHWM");
            reader.runs.push_back(ValidateWithTextReader(file.c_str(), schemaText.str()));
        }
        std::printf("file: %s (%d records)\nschema: %s\n", file.c_str(), records, schema.c_str());
        std::printf("load:                     best %.3f s, median %.3f s\n", load.Best(), load.Median());
        std::printf(
            "validate (SAX, streaming): best %.3f s, median %.3f s = %.2f x the best load (median %.2f x); "
            "%zu violations\n",
            validate.Best(), validate.Median(), validate.Best() / load.Best(),
            validate.Median() / load.Median(), violations);
        std::printf(
            "validate (text reader):    best %.3f s, median %.3f s = %.2f x the best load; %d errors\n",
            reader.Best(), reader.Median(), reader.Best() / load.Best(), g_readerErrors);
        std::printf("peak resident: %.1f MB after the loads, %.1f MB after the validations\n",
                    loadPeak / 1024.0, validatePeak / 1024.0);
        return violations == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orrindale-validatebench: %s\n", e.what());
        return 1;
    }
}
