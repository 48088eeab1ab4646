// The camera's login page as it drives the control: it reports the control's version, lets the control
// show its own login form (filled with the camera's address from the object's http_address and
// http_port) and opens the control once the control signals that it is ready (event 1).
console.log('ZelkLivePlayer ' + player.GetStrVersion() + ' (interface ' + player.intversion + ')');
player.use_login_dialog = 1;
player.SetEnableAddressInput(1);
player.ZelkLivePlayerCommand.connect(function (command) {
    if (command === 1) {
        player.Open();
    } else if (command === 0) {
        console.log('logged out');
    } else if (command === 2) {
        console.log('the camera address changed');
    }
});
