import { testEverySize } from '../support/every_size.js';
import { tourAdLab } from '../support/tour.js';

testEverySize('the ad lab, its banners and a full-screen ad', tourAdLab);
