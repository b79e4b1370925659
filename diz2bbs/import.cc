// import.cc — (being written)
