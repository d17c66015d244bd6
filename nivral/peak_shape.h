// SPDX-License-Identifier: GPL-3.0-or-later
// PeakShape: the detector response to one injected sample plug, an
// exponentially modified Gaussian (a Gaussian front of spread `width`
// convolved with an exponential tail of time constant `tail`: a sharp rise
// and a slow decay), scaled so that its top is 1 and lies `delay` seconds
// after the injection.
#pragma once

namespace nivral {

class PeakShape {
  public:
    PeakShape() : PeakShape(4.0, 0.6, 2.0) {}
    PeakShape(double delay, double width, double tail);

    // The response `t` seconds after the injection started (0 before it).
    double at(double t) const;
    // After this many seconds the response is below 1e-15 and stays there.
    double duration() const { return duration_; }

  private:
    double logShape(double x) const;  // log of the unscaled shape, x from the Gaussian centre

    double delay_, sigma_, tau_;
    double topX_ = 0.0;    // the top, relative to the Gaussian centre
    double logTop_ = 0.0;  // logShape(topX_)
    double duration_ = 0.0;
};

}  // namespace nivral
