// The program that carries the test suites' precompiled header; it holds no tests.
