// driver.cc — (being written)
