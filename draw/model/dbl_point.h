// A point in doubles.
#pragma once

struct CDblPoint {
    double x = 0.0;
    double y = 0.0;
};
