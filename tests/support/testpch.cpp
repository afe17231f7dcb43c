// The precompiled headers of the suites are made from this unit.
