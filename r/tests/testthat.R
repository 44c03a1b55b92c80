library(testthat)
library(veldrim)

test_check("veldrim")
