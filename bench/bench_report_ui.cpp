// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the report dialog with a full store (16300 samples, a peak every
// 20 s): what the user waits for under the wait cursor.
// Targets: Remake (analysis and filling the report box) under 20 ms; Print
// of the page (page text, the print font, drawing at 300 pixels per inch on
// an image printer) under 100 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "../tests/app/window_fakes.h"
#include "../tests/session/arranged_session.h"
#include "platform/template_dialog.h"
#include "print/ui/print_system.h"
#include "print/ui/printer_job.h"
#include "report/ui/report_dialog.h"
#include "report_dialogs.h"

namespace {

using namespace velmor;

struct FullStore {
    FullStore() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        rig = std::make_unique<testing::WindowRig>();
        w = rig->makeWindow();
        // 0.2 s per sample; a Gaussian peak of 0.5 uA every 20 s on a small baseline.
        for (int k = 0; k < 16300; ++k) {
            const double t = 0.2 * k;
            const double d = std::fmod(t, 20.0) - 10.0;
            arrange(w->session())
                .points()
                .append({roundReal6(t), roundReal6(0.5e-6 * std::exp(-d * d) + 0.01e-6)});
        }
        arrange(w->session()).timeAxis() = *parseRange("0", "3300 s", timeUnits());
    }
    std::unique_ptr<testing::WindowRig> rig;
    std::unique_ptr<MeasurementWindow> w;
};

// The store lives until main drops it: a window destroyed by the exit
// handlers would outlive the Qt globals it still needs.
std::unique_ptr<FullStore>& storeSlot() {
    static std::unique_ptr<FullStore> s;
    return s;
}

FullStore& store() {
    std::unique_ptr<FullStore>& s = storeSlot();
    if (!s) s = std::make_unique<FullStore>();
    return *s;
}

void BM_Remake(benchmark::State& state) {
    FullStore& s = store();
    ReportDialog report(s.w->session(), s.rig->services(),
                        s.rig->programs.back()->printSystem().get());
    report.dialog().runSetup();
    for (auto _ : state) report.dialog().clickItem(report_dialog::kRemake);
    state.counters["reportChars"] =
        double(report.dialog().itemText(report_dialog::kReportBox).size());
}
BENCHMARK(BM_Remake)->Unit(benchmark::kMillisecond);

void BM_PrintPage300dpi(benchmark::State& state) {
    FullStore& s = store();
    auto printer =
        std::make_shared<ImagePrintSystem>("Image printer,image,FILE:", QSize(2480, 3508), 300);
    s.rig->programs.back()->printSystem().set(printer);
    ReportDialog report(s.w->session(), s.rig->services(), *printer);
    report.dialog().runSetup();
    for (auto _ : state) {
        report.dialog().clickItem(report_dialog::kPrint);
        printer->endedPages.clear();
    }
}
BENCHMARK(BM_PrintPage300dpi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    storeSlot().reset();
    return 0;
}
