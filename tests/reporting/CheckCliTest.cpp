// vesk-cli check on the demo inventory of the program home.
